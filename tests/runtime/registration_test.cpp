// Checked registration: every fault message from a table of faulty definitions, rounding, the
// version word by API level, and the older layout that hosts below level 10 read.
#include <cstring>
#include <functional>

#include "runtime_fixture.h"

namespace {

int32_t HOSTCALL Ping(HostObject) { return 7; }
// Takes no object, as shared members have no instance. In these tests the functions serve as
// addresses to register.
int32_t HOSTCALL SharedPing() { return 8; }
HostBoolean HOSTCALL SharedGetter() { return 1; }
void HOSTCALL SharedSetter(HostBoolean) {}

// A sound definition with one record of every kind; each case spoils one thing.
struct Definition {
  AttributeDefinition hidden[1] = {{"Hidden", ""}};
  // Kept apart from `hidden`, which the shared property uses, so a case can spoil an attribute
  // without touching a second record.
  AttributeDefinition faultyAttribute[1] = {{"Hidden", ""}};
  // Both are direct fields, at offsets 0 and 4, and so fit the data size of 8. Owner has no
  // setter, which is not a fault, whereas a missing getter is.
  PropertyDefinition properties[2] = {
      {nullptr, "Handle", "Integer", 6, kDirectField, kDirectField, 0, nullptr, 0, nullptr, 0, nullptr},
      {nullptr, "Owner", "Integer", 6, kDirectField, nullptr, 4, nullptr, 0, nullptr, 0, nullptr},
  };
  MethodDefinition methods[1] = {{reinterpret_cast<void*>(&Ping), nullptr, "Ping() as Integer", 4, 0, nullptr}};
  ConstantDefinition constants[1] = {{"Answer = 42", 0, 0, 0, nullptr}};
  EventDefinition events[1] = {{"Changed()", 0, 0, nullptr}};
  PropertyDefinition sharedProperties[1] = {{nullptr, "Debugging", "Boolean", 0x26,
                                             reinterpret_cast<void*>(&SharedGetter),
                                             reinterpret_cast<void*>(&SharedSetter), 0, nullptr, 0, nullptr, 1,
                                             hidden}};
  MethodDefinition sharedMethods[1] = {
      {reinterpret_cast<void*>(&SharedPing), nullptr, "SharedPing() as Integer", 4, 0, nullptr}};
  // Gives the cases a non-null address for arrays that are present without a count.
  uint32_t unused[4] = {};
  // Zeroed, so each array not set in the constructor is nil with a count of 0, a pair the checks
  // accept.
  ClassDefinition def{};

  // The record points into this object's own arrays. A copied Definition would still point at the
  // arrays of the first, so it is passed by reference.
  Definition() {
    def.version = 13;
    def.name = "ProbeZQV";
    def.dataSize = 8;
    def.flags = 4;
    def.properties = properties;
    def.propertyCount = 2;
    def.methods = methods;
    def.methodCount = 1;
    def.constants = constants;
    def.constantCount = 1;
    def.sharedProperties = sharedProperties;
    def.sharedPropertyCount = 1;
    def.sharedMethods = sharedMethods;
    def.sharedMethodCount = 1;
  }
  // Events are left out of the sound definition; a case that needs them attaches both array and
  // count here.
  void UseEvents() {
    def.events = events;
    def.eventCount = 1;
  }
};

// A module's class records live as long as the process, and with them the arrays converted for an
// older host; a test's record does not, so what it points at is kept here (else it would be a leak).
void KeepConverted(const Definition& d) {
  static auto* kept = new std::vector<ClassDefinition>;  // never destroyed: still there when leaks are counted
  // Has to come after registration, because only then does the record hold the addresses of the
  // converted arrays. The copy keeps those addresses reachable.
  kept->push_back(d.def);
}

class RegistrationTest : public RuntimeTest {
 protected:
  // Registers `d` with the part name set, on a fresh host of `version`.
  std::vector<std::string> Register(Definition& d, double version = 2020.0) {
    // The order matters: the host is loaded first, then the part name is set, without which
    // registration is refused. Lines() is then drained, so the returned lines come from the
    // registration alone.
    Load(HostOf(version));
    rt().InitPluginPart("XL");
    Lines();
    rt().RegisterClassDefinition(&d.def);
    return Lines();
  }
};

struct FaultCase {
  const char* what;
  // Applied to a freshly built definition, so no case inherits the damage of the one before.
  std::function<void(Definition&)> spoil;
  std::vector<std::string> lines;
};

// Each row lists the complete output in order, so an additional line fails as surely as a missing
// one. A nil array with a count is reported once for the class; for methods and constants a second
// line about entry 0 follows, for properties it does not. An entry is named in the messages by its
// declaration or name, or by its index when that is missing.
const FaultCase kFaultCases[] = {
    {"sound", [](Definition&) {}, {}},
    {"version", [](Definition& d) { d.def.version = 12; },
     {"Error: The class ProbeZQV has the wrong kCurrentREALControlVersion: 12 vs. 13"}},
    {"forSystemUse", [](Definition& d) { d.def.forSystemUse = 5; },
     {"Error: The class ProbeZQV has the wrong forSystemUse value: 5"}},
    {"properties nil", [](Definition& d) { d.def.properties = nullptr, d.def.propertyCount = 3; },
     {"Error: The class ProbeZQV has the wrong propertyCount value: 3"}},
    {"methods nil", [](Definition& d) { d.def.methods = nullptr; },
     {"Error: The class ProbeZQV has the wrong methodCount value: 1", "Error: method ProbeZQV.0 is NULL."}},
    {"events without count", [](Definition& d) { d.def.events = d.events; },
     {"Error: The class ProbeZQV has the wrong eventCount value: 0"}},
    {"event instances without count", [](Definition& d) { d.def.eventInstances = d.unused; },
     {"Error: The class ProbeZQV has the wrong eventInstanceCount value: 0"}},
    {"constants nil", [](Definition& d) { d.def.constants = nullptr, d.def.constantCount = 2; },
     {"Error: The class ProbeZQV has the wrong constantCount value: 2", "Error: Constant ProbeZQV.0 is NULL."}},
    {"shared properties nil", [](Definition& d) { d.def.sharedProperties = nullptr; },
     {"Error: The class ProbeZQV has the wrong sharedPropertyCounttionCount value: 1"}},
    {"shared methods without count", [](Definition& d) { d.def.sharedMethodCount = 0; },
     {"Error: The class ProbeZQV has the wrong sharedMethodCount value: 0"}},
    {"class attributes nil", [](Definition& d) { d.def.attributeCount = 2; },
     {"Error: The class ProbeZQV has the wrong attributeCount value: 2",
      "Error: The class extension ProbeZQV has wrong attributes: 2"}},
    {"delegates without count", [](Definition& d) { d.def.delegates = d.unused; },
     {"Error: The class ProbeZQV has the wrong delegateCount value: 0"}},
    {"enums nil", [](Definition& d) { d.def.enumCount = 1; },
     {"Error: The class ProbeZQV has the wrong enumCount value: 1"}},
    {"data in a Window subclass", [](Definition& d) { d.def.superName = "Window"; },
     {"Warning: The subclass ProbeZQV of Window has data size: 8"}},
    {"data in a thread subclass", [](Definition& d) { d.def.superName = "thread"; }, {}},
    {"class attribute without name",
     [](Definition& d) {
       // Only the name is nil. The empty value is not a fault, so a single line is expected.
       d.faultyAttribute[0] = {nullptr, ""};
       d.def.attributes = d.faultyAttribute, d.def.attributeCount = 1;
     },
     {"Error: .ProbeZQV has an attribute without name! Index: 0"}},
    {"class attribute without either",
     [](Definition& d) {
       // Both checks run independently, so one attribute yields two lines, the name first. The
       // second writes the missing name as (null).
       d.faultyAttribute[0] = {nullptr, nullptr};
       d.def.attributes = d.faultyAttribute, d.def.attributeCount = 1;
     },
     {"Error: .ProbeZQV has an attribute without name! Index: 0",
      "Error: .ProbeZQV has an attribute without value! Name: (null) Index: 0"}},
    {"method without function", [](Definition& d) { d.methods[0].function = nullptr; },
     {"Error: The method ProbeZQV.Ping() as Integer has nil function."}},
    {"method without declaration", [](Definition& d) { d.methods[0].declaration = nullptr; },
     {"Error: The method ProbeZQV.0 has nil declaration."}},
    {"method without either",
     [](Definition& d) { d.methods[0].function = nullptr, d.methods[0].declaration = nullptr; },
     {"Error: The method ProbeZQV.(null) has nil function.", "Error: The method ProbeZQV.0 has nil declaration."}},
    {"method attributes nil", [](Definition& d) { d.methods[0].attributeCount = 1; },
     {"Error: The method ProbeZQV.Ping() as Integer has the wrong attributeCount value: 1"}},
    {"method attribute without value",
     [](Definition& d) {
       // The mirrored fault: the name is there and can be quoted in the message, the value is nil.
       d.faultyAttribute[0] = {"Hidden", nullptr};
       d.methods[0].attributes = d.faultyAttribute, d.methods[0].attributeCount = 1;
     },
     {"Error: ProbeZQV.Ping() as Integer has an attribute without value! Name: Hidden Index: 0"}},
    {"property without getter", [](Definition& d) { d.properties[1].getter = nullptr; },
     {"Error: The property ProbeZQV.Owner has nil getter."}},
    {"property without name", [](Definition& d) { d.properties[1].name = nullptr; },
     {"Error: The property ProbeZQV.1 has nil name."}},
    {"property without type", [](Definition& d) { d.properties[1].type = nullptr; },
     {"Error: The property ProbeZQV.1 has nil type."}},
    {"property with editor", [](Definition& d) { d.properties[1].editor = d.unused; },
     {"Error: The property ProbeZQV.Owner has editor."}},
    {"property enum entries nil", [](Definition& d) { d.properties[1].enumCount = 2; },
     {"Error: The property ProbeZQV.Owner has wrong enumCount: 2"}},
    {"property attributes nil", [](Definition& d) { d.properties[1].attributeCount = 1; },
     {"Error: The property ProbeZQV.Owner has attributes: 1"}},
    {"property attribute without name",
     [](Definition& d) {
       d.faultyAttribute[0] = {nullptr, ""};
       d.properties[1].attributes = d.faultyAttribute, d.properties[1].attributeCount = 1;
     },
     {"Error: ProbeZQV.Owner has an attribute without name! Index: 0"}},
    {"constant without declaration", [](Definition& d) { d.constants[0].declaration = nullptr; },
     {"Error: The constant ProbeZQV.0 has nil declaration."}},
    {"constant attributes nil", [](Definition& d) { d.constants[0].attributeCount = 1; },
     {"Error: The constant ProbeZQV.Answer = 42 has the wrong attributeCount value: 1"}},
    {"constant attribute without value",
     [](Definition& d) {
       d.faultyAttribute[0] = {"Hidden", nullptr};
       d.constants[0].attributes = d.faultyAttribute, d.constants[0].attributeCount = 1;
     },
     {"Error: ProbeZQV.Answer = 42 has an attribute without value! Name: Hidden Index: 0"}},
    {"event without declaration",
     [](Definition& d) {
       // Without this the events array would be nil with a count of 0, and the missing declaration
       // would never be looked at.
       d.UseEvents();
       d.events[0].declaration = nullptr;
     },
     {"Error: The event ProbeZQV.0 has nil declaration."}},
    {"event attributes nil",
     [](Definition& d) {
       d.UseEvents();
       d.events[0].attributeCount = 1;
     },
     {"Error: The event ProbeZQV.Changed() has the wrong attributeCount value: 1"}},
    {"event attribute without value",
     [](Definition& d) {
       d.UseEvents();
       d.faultyAttribute[0] = {"Hidden", nullptr};
       d.events[0].attributes = d.faultyAttribute, d.events[0].attributeCount = 1;
     },
     {"Error: ProbeZQV.Changed() has an attribute without value! Name: Hidden Index: 0"}},
    {"direct field past the data", [](Definition& d) { d.def.dataSize = 4; },
     {"Error: Offset for variable too big: ProbeZQV.Owner 4 4"}},
    {"direct field at a negative offset",
     [](Definition& d) { d.properties[1].param = static_cast<uint32_t>(-8); }, {}},
    {"shared property records go unchecked", [](Definition& d) { d.sharedProperties[0].type = nullptr; }, {}},
};

TEST_F(RegistrationTest, EachFaultIsWrittenAndTheClassIsStillRegistered) {
  for (const FaultCase& c : kFaultCases) {
    SCOPED_TRACE(c.what);
    // Built anew for each row, because registration rewrites the record's version and data size.
    Definition d;
    c.spoil(d);
    Debugging(false);  // registration writes its findings whatever the switch says
    EXPECT_EQ(Register(d), c.lines);
    ASSERT_EQ(host().Classes().size(), 1u);
    // The host receives the address of the caller's own record, not of a copy, so the record must
    // outlive the registration.
    EXPECT_EQ(host().Classes()[0].definition, &d.def);
    // Holds for the row that sets version 12 as well: the word is overwritten with the level of
    // the host, whatever the definition said.
    EXPECT_EQ(d.def.version, 13u);
    // 8 is rounded up to 16, and so is the 4 of the row with the field past the data. The field
    // check has to use the size before rounding, since offset 4 would fit into 16.
    EXPECT_EQ(d.def.dataSize, 16u);
  }
}

TEST_F(RegistrationTest, SoundDefinitionReachesTheHostWhole) {
  Definition d;
  EXPECT_EQ(Register(d), std::vector<std::string>{});
  const th::RegisteredClass* c = host().Class("ProbeZQV");
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(c->olderLayout);
  EXPECT_EQ(c->dataSize, 16u);
  // The names are those the host read through the record, so they show that array and count
  // arrived together.
  EXPECT_EQ(c->properties, (std::vector<std::string>{"Handle", "Owner"}));
  EXPECT_EQ(c->methods.size(), 1u);
  EXPECT_EQ(c->constants.size(), 1u);
  EXPECT_EQ(c->sharedProperties, std::vector<std::string>{"Debugging"});
  EXPECT_EQ(c->sharedMethods.size(), 1u);
  // The field has to be zero on entry, and a value such as 5 is reported as a fault. The host then
  // fills it in during registration.
  EXPECT_NE(d.def.forSystemUse, 0u) << "the host stores the instance-data offset";
}

TEST_F(RegistrationTest, NothingIsRegisteredWithoutDefinitionOrPartName) {
  Definition d;
  // Uses the runtime directly instead of Register, which would set a part name.
  rt().RegisterClassDefinition(nullptr);
  // Clears the part name, so the next call has a valid definition but no part to register it for.
  rt().InitPluginPart(nullptr);
  rt().RegisterClassDefinition(&d.def);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Error: A class registered is nil.",
                                               "Error: gpartname is nil!? ProbeZQV"}));
  EXPECT_TRUE(host().Classes().empty());
  // The refusal comes before the size is rounded, otherwise this would be 16.
  EXPECT_EQ(d.def.dataSize, 8u) << "left as it was";
}

TEST_F(RegistrationTest, ClassWithoutNameIsNamedNull) {
  Definition d;
  d.def.name = nullptr;
  // A second fault, placed here because its message quotes the class name and so shows the (null)
  // put in for the missing one. The version is checked before the name.
  d.def.version = 1;
  EXPECT_EQ(Register(d), (std::vector<std::string>{
                             "Error: The class (null) has the wrong kCurrentREALControlVersion: 1 vs. 13",
                             "Error: A class without name."}));
}

TEST_F(RegistrationTest, DataSizeIsRoundedToSixteen) {
  // Rounds up to the next multiple of 16: 17 becomes 32, while 0, 16 and 4096 are multiples
  // already and stay.
  const uint32_t cases[][2] = {{0, 0}, {1, 16}, {4, 16}, {8, 16}, {16, 16}, {17, 32}, {4096, 4096}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    Definition d;
    // Without this, the sizes 0, 1 and 4 would be reported for Owner, whose offset is 4, and the
    // list of lines would not be empty.
    d.def.properties = nullptr, d.def.propertyCount = 0;
    d.def.dataSize = c[0];
    EXPECT_EQ(Register(d), std::vector<std::string>{});
    EXPECT_EQ(d.def.dataSize, c[1]);
    ASSERT_NE(host().Class("ProbeZQV"), nullptr);
    EXPECT_EQ(host().Class("ProbeZQV")->dataSize, c[1]);
  }
}

TEST_F(RegistrationTest, DataSizeThatCannotBeRoundedIsRefused) {
  Definition d;
  // The next multiple of 16 after 0xFFFFFFF8 is 2^32, which does not fit 32 bits. Adding 15 would
  // wrap to 7 and round down to 0, so the class would be registered without room for its data.
  d.def.dataSize = 0xFFFFFFF8u;
  EXPECT_EQ(Register(d),
            std::vector<std::string>{"Error: The class ProbeZQV is not registered: data size too big: 4294967288"});
  EXPECT_TRUE(host().Classes().empty());
}

TEST_F(RegistrationTest, VersionWordIsTheApiLevelFromTenOn) {
  // The versions sit on the steps: 2012 is level 10, 2013 is 11, and 2013.03 and 2013.04 differ by
  // one level each.
  const std::pair<double, uint32_t> cases[] = {{2012.0, 10}, {2013.0, 11}, {2013.03, 12}, {2013.04, 13}};
  for (const auto& [version, level] : cases) {
    SCOPED_TRACE(version);
    Definition d;
    Register(d, version);
    // The definition starts out with 13 and is lowered to what the host understands.
    EXPECT_EQ(d.def.version, level);
    ASSERT_NE(host().Class("ProbeZQV"), nullptr);
    EXPECT_EQ(host().Class("ProbeZQV")->version, level);
    // Level 10 is the first that reads the record in its present layout, so no case here may be
    // converted.
    EXPECT_FALSE(host().Class("ProbeZQV")->olderLayout);
  }
}

TEST_F(RegistrationTest, PartNameBlanksAreWarnedWhateverTheSwitch) {
  Debugging(false);
  rt().InitPluginPart("X L");
  EXPECT_EQ(Lines(), std::vector<std::string>{"ZQV Debug: Warning: plugin name containts space character X L"});
  // Two blanks give two lines, one at the start and one at the end of the name. The call above has
  // already drained the first warning.
  rt().InitPluginPart(" X ");
  EXPECT_EQ(Lines().size(), 2u);
}

// The older layout.
class OlderLayoutTest : public RegistrationTest {
 protected:
  // Lies below 2012, the version with level 10, so registration converts the record to the older
  // layout.
  static constexpr double kOldHost = 2011.0;
  // Reads the record as raw 32-bit words, with i from 0 to 28. After conversion the words no
  // longer line up with the fields of ClassDefinition, so the member names cannot be used for most
  // of them; memcpy avoids reading a field through a foreign type.
  uint32_t Word(const Definition& d, int i) {
    uint32_t w[29];
    std::memcpy(w, &d.def, sizeof w);
    return w[i];
  }
  // The older layout stores an address in a single 32-bit word, which is widened to uintptr_t
  // before it becomes a pointer.
  template <class T>
  const T* At(const Definition& d, int i) {
    return reinterpret_cast<const T*>(static_cast<uintptr_t>(Word(d, i)));
  }
};

TEST_F(OlderLayoutTest, HostReadsTwentyFiveWordsAndTheRestIsUntouched) {
  Definition d;
  d.UseEvents();
  // Only the two addresses count. They are compared later to show that the words behind the older
  // layout were left alone.
  int sentinel[2];
  d.def.delegates = &sentinel[0], d.def.delegateCount = 1;
  d.def.enums = &sentinel[1], d.def.enumCount = 2;
  d.def.eventInstances = d.unused, d.def.eventInstanceCount = 1;
  d.def.attributes = d.hidden, d.def.attributeCount = 1;
  // Taken before registration overwrites the record, so name and event instances can be compared
  // with their first values.
  const ClassDefinition before = d.def;

  // A definition with every kind of array filled in converts without a single finding.
  EXPECT_EQ(Register(d, kOldHost), std::vector<std::string>{});
  retainedBlocks_ += 6;  // the converted arrays: the host keeps pointing at them
  KeepConverted(d);

  const th::RegisteredClass* c = host().Class("ProbeZQV");
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->olderLayout);
  // Level 9, the one below the first that reads the present layout.
  EXPECT_EQ(c->version, 9u);
  EXPECT_EQ(c->properties, (std::vector<std::string>{"Handle", "Owner"}));
  EXPECT_EQ(c->sharedProperties, std::vector<std::string>{"Debugging"});
  EXPECT_EQ(c->methods.size(), 1u);
  EXPECT_EQ(c->sharedMethods.size(), 1u);
  EXPECT_EQ(c->constants.size(), 1u);

  EXPECT_EQ(Word(d, 0), 9u);
  EXPECT_EQ(d.def.name, before.name);
  EXPECT_EQ(d.def.dataSize, 16u);
  EXPECT_EQ(d.def.eventInstances, before.eventInstances);
  EXPECT_EQ(d.def.eventInstanceCount, 1u);
  EXPECT_EQ(Word(d, 16), 0u);
  EXPECT_EQ(Word(d, 17), 0u);
  EXPECT_EQ(Word(d, 20), 4u);
  // Words 25 to 28 keep their values.
  EXPECT_EQ(d.def.delegates, &sentinel[0]);
  EXPECT_EQ(d.def.delegateCount, 1u);
  EXPECT_EQ(d.def.enums, &sentinel[1]);
  EXPECT_EQ(d.def.enumCount, 2u);

  // Each older entry is the leading words of its record.
  const std::pair<int, int> counts[] = {{8, 2}, {10, 1}, {12, 1}, {19, 1}, {22, 1}, {24, 1}};
  // Each count sits in the word after its array's address: 7 and 8 for properties, 9 and 10 for
  // methods, 11 and 12 for events, 18 and 19 for constants, 21 and 22 for shared properties, 23
  // and 24 for shared methods.
  for (const auto& [word, count] : counts) EXPECT_EQ(Word(d, word), uint32_t(count)) << word;
  // Each older property entry matches the first 40 bytes, or ten words, of its record. Stepping by
  // LegacyPropertyEntry also proves that the second entry follows at the older, shorter distance.
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(std::memcmp(At<LegacyPropertyEntry>(d, 7) + i, &d.properties[i], 40), 0);
  // A method keeps four leading words (16 bytes), a constant three (12 bytes).
  EXPECT_EQ(std::memcmp(At<LegacyMethodEntry>(d, 9), &d.methods[0], 16), 0);
  EXPECT_EQ(std::memcmp(At<LegacyConstantEntry>(d, 18), &d.constants[0], 12), 0);
  EXPECT_EQ(std::memcmp(At<LegacyPropertyEntry>(d, 21), &d.sharedProperties[0], 40), 0);
  EXPECT_EQ(std::memcmp(At<LegacyMethodEntry>(d, 23), &d.sharedMethods[0], 16), 0);
  // The event's flags point at its new entry, whose leading words are the declaration and them.
  EXPECT_EQ(d.events[0].flags, Word(d, 11));
  EXPECT_EQ(At<LegacyEventEntry>(d, 11)->words[0], uint32_t(reinterpret_cast<uintptr_t>(d.events[0].declaration)));
}

TEST_F(OlderLayoutTest, ArrayWithoutItsCountBecomesNil) {
  Definition d;
  // The array pointer stays set, so the pair contradicts itself the other way round from a nil
  // array with a count.
  d.def.methodCount = 0;
  std::vector<std::string> lines = Register(d, kOldHost);
  // Four arrays are converted and stay with the host: properties, constants, shared properties and
  // shared methods. Methods are dropped, and this definition has no events.
  retainedBlocks_ += 4;
  KeepConverted(d);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Error: The class ProbeZQV has the wrong methodCount value: 0");
  // An address stands in the middle of the line and changes between runs, so only the fixed start
  // and the count at the end are compared.
  EXPECT_EQ(lines[1].rfind("Error: FixMethods called with wrong parameters: ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[1].substr(lines[1].size() - 2), " 0");
  ASSERT_NE(host().Class("ProbeZQV"), nullptr);
  // With no entries claimed, dropping the array loses nothing the host was told about, and the
  // class is still registered.
  EXPECT_EQ(d.def.methods, nullptr);
  EXPECT_EQ(d.def.methodCount, 0u);
}

TEST_F(OlderLayoutTest, CountWithoutItsArrayIsNotHandedToTheHost) {
  Definition d;
  // The reverse of the case above and treated more strictly: handing over a count of 3 with a nil
  // array would make the host read through null, so the whole class is refused.
  d.def.properties = nullptr, d.def.propertyCount = 3;
  const std::vector<std::string> lines = Register(d, kOldHost);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Error: The class ProbeZQV has the wrong propertyCount value: 3");
  EXPECT_EQ(lines[1].rfind("Error: FixProperties called with wrong parameters: ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2],
            "Error: The class ProbeZQV is not registered: its properties could not be converted to the older layout.");
  EXPECT_TRUE(host().Classes().empty());
  // The older words are written over the record only after the arrays are converted, so a refusal
  // leaves it whole.
  EXPECT_EQ(d.def.version, 13u) << "the definition is not overwritten";
}

TEST_F(OlderLayoutTest, NoRoomForTheLayoutOrAnArrayRegistersNothing) {
  REQUIRE_FAULT_SWITCHES();
#if !defined(_WIN32)
  struct Case {
    // The number of GlobalAlloc calls that work before one fails. With 0 the layout itself gets no
    // memory; with 2 the layout and the properties are made and the methods fail.
    int succeed;
    const char* line;
  } cases[] = {
      {0, "Error: The class ProbeZQV is not registered: no memory for the older class layout."},
      {2, "Error: The class ProbeZQV is not registered: its methods could not be converted to the older layout."},
      {5, "Error: The class ProbeZQV is not registered: its shared properties could not be converted to the "
          "older layout."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.succeed);
    Definition d;
    Load(HostOf(kOldHost));
    rt().InitPluginPart("XL");
    // Set only after the host is loaded and the part named, so the count begins with the first
    // allocation of the registration.
    posixwin::FailCalls(posixwin::Call::GlobalAlloc, c.succeed, 1);
    rt().RegisterClassDefinition(&d.def);
    // Lifted before the checks, so that nothing they do is hit by the fault.
    posixwin::ClearFaults();
    EXPECT_EQ(Lines(), std::vector<std::string>{c.line});
    EXPECT_TRUE(host().Classes().empty());
    EXPECT_EQ(d.def.version, 13u);
    // The properties had been converted in the rows with 2 and 5, yet the record still points at
    // the caller's array.
    EXPECT_EQ(d.def.properties, d.properties);
  }
#endif
}

TEST_F(OlderLayoutTest, ConvertersCopyLeadingWordsAndRefuseHalfPairs) {
  Definition d;
  LegacyConstantEntry* constants = rt().FixConstants(1, d.constants);
  ASSERT_NE(constants, nullptr);
  EXPECT_EQ(std::memcmp(constants, d.constants, sizeof *constants), 0);
  // Called directly, a converter leaves its array with the caller, who has to release it. In a
  // registration the host goes on using it.
  rt().DisposeBuffer(constants);
  // No count and no array is an ordinary empty list: nil, and nothing is logged.
  EXPECT_EQ(rt().FixConstants(0, nullptr), nullptr);
  EXPECT_EQ(rt().FixEvents(0, nullptr), nullptr);
  EXPECT_EQ(Lines(), std::vector<std::string>{});
  // Half a pair, in either direction, also gives nil but leaves a line, so the log tells it from
  // an empty list.
  EXPECT_EQ(rt().FixEvents(2, nullptr), nullptr);
  EXPECT_EQ(rt().FixProperties(0, d.properties), nullptr);
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("Error: FixEvents called with wrong parameters: ", 0), 0u);
  EXPECT_EQ(lines[1].rfind("Error: FixProperties called with wrong parameters: ", 0), 0u);
}

}  // namespace
