// The reliability sweep: every member that the stand-in host received at registration, called by
// its declaration with hostile values, on objects in every state, under missing kit entries and
// host functions, failing Windows calls and re-entry, against one small generic oracle.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "declaration.h"
#include "module_fixture.h"

namespace sweep {

enum class MemberKind { Method, Assign, Getter, Setter, SharedMethod, SharedGetter, SharedSetter };

// One member as host code can reach it, read from the registered class records.
struct Member {
  std::string cls;
  MemberKind kind;
  std::string text;     // the declaration, or the property name
  th::Declaration decl;  // for properties: no parameters and the property's type as result
  bool Shared() const {
    return kind == MemberKind::SharedMethod || kind == MemberKind::SharedGetter || kind == MemberKind::SharedSetter;
  }
  bool Constructor() const;
  bool WorkerThread() const;  // runs its kit call on a worker thread
  std::string Name() const;   // "XLBookZQV.Load(path as string) as boolean", with " [assign]" etc.
};
std::vector<Member> Catalogue(const th::Host& host);

// A host value an argument is given, with the words that name it in a finding.
struct Value {
  std::string label;
  th::Arg arg;
};

// The 1 MB String values.
std::vector<th::Str> BigStrings(th::Host& host);
std::vector<Value> BigStringValues(const std::vector<th::Str>& strings);

// Gives back a kit book that host code orphaned by writing Handle (the sweep's own doing).
void ReleaseOrphanedKitBook(uint32_t handle);

// The objects one member is swept on, and the host values its arguments take.
class World {
 public:
  // How many states: the fresh books and their objects; those and objects whose Handle host code
  // set to 0; or every state.
  enum Level { Fresh, FreshAndHandle0, Every };
  // `bigStrings` are the 1 MB values, made once per host: the host keeps freed Strings' records a
  // while, and a megabyte per world would soon fill a 32-bit process.
  World(th::Host& host, Level level, const std::vector<Value>& bigStrings);
  ~World();
  World(const World&) = delete;

  struct Subject {
    std::string label;  // the object's state
    std::string cls;
    HostObject object;
    HostObject book;  // the book it belongs to (itself for a book)
    bool good;        // alive and usable
  };
  const std::vector<Subject>& Subjects() const { return subjects_; }
  std::vector<const Subject*> SubjectsOf(const std::string& cls) const;

  // Hostile values for a declared parameter; `self` picks the book whose objects are "own".
  std::vector<Value> Hostile(const th::Parameter& p, HostObject selfBook);
  Value Benign(const th::Parameter& p, HostObject selfBook);
  std::vector<Value> HostileOfType(const th::TypeInfo& t, HostObject selfBook);
  Value BenignOfType(const th::TypeInfo& t, HostObject selfBook);

  HostString KeepString(th::Str s);
  HostObject KeepObject(th::Obj o);
  th::Slot& NewSlot();
  void DropReferencesTo(HostObject book);  // the world lets go of the book and everything of it
  void Drop(const th::Arg& value);          // ... or of the String or object it gave as a value
  std::string ScratchPath(const std::string& name) const;
  std::string WorkbookBytes(bool xml) const { return xml ? xlsxBytes_ : xlsBytes_; }

 private:
  th::Obj Make(const std::string& label, const std::string& cls, th::Obj o, HostObject book, bool good);
  void Build(Level level, const std::vector<Value>& bigStrings);
  HostObject Pick(const std::string& cls, HostObject book, bool sameBook) const;

  th::Host& host_;
  std::vector<Subject> subjects_;
  std::deque<th::Str> strings_;
  std::deque<th::Obj> objects_;
  std::deque<th::Slot> slots_;
  std::vector<std::pair<HostObject, uint32_t>> zeroedHandles_;  // restored before the world goes
  std::vector<Value> stringValues_;
  std::string xlsBytes_, xlsxBytes_;
};

}  // namespace sweep
