// The registry of live handles and the call counters. A worker thread may load or save one book
// while the host thread works on another, so the registry takes a lock and the counters are atomic.
#include <atomic>
#include <mutex>
#include <unordered_map>

#include "kit_model.h"
#include "standin_stats.h"

namespace kit {
namespace {

// Handles are not the records' addresses, since a freed record's memory may hold a new record
// that a stale handle must not reach. They are addresses inside a block that each copy of the
// kit reserves and never touches: handed out in turn, so one comes back only after a million
// others, and never equal to a handle of another copy of the kit in the same process (the one
// inside the module and each kit DLL).
constexpr uintptr_t kHandleSpace = 1 << 20;
char gHandleSpace[kHandleSpace];

struct Entry {
  Kind kind;
  void* record;
};
struct Registry {
  std::mutex lock;
  std::unordered_map<uintptr_t, Entry> byHandle;
  std::unordered_map<const void*, uintptr_t> byRecord;
  uintptr_t next = 0;
};
Registry& Live() {
  static Registry live;
  return live;
}
std::atomic<int32_t> gCalls{0}, gMade{0}, gReleased{0}, gAlive{0};

}  // namespace

void Enlist(const void* record, Kind kind) {
  Registry& r = Live();
  std::lock_guard<std::mutex> g(r.lock);
  uintptr_t handle;
  do {
    handle = reinterpret_cast<uintptr_t>(gHandleSpace) + r.next;
    r.next = (r.next + 1) % kHandleSpace;
  } while (r.byHandle.count(handle));  // skip handles still alive after a wrap
  r.byHandle[handle] = Entry{kind, const_cast<void*>(record)};
  r.byRecord[record] = handle;
}

void Unlist(const void* record) {
  Registry& r = Live();
  std::lock_guard<std::mutex> g(r.lock);
  auto it = r.byRecord.find(record);
  if (it == r.byRecord.end()) return;
  r.byHandle.erase(it->second);
  r.byRecord.erase(it);
}

void* Find(const void* handle, Kind kind) {
  if (!handle) return nullptr;
  Registry& r = Live();
  std::lock_guard<std::mutex> g(r.lock);
  auto it = r.byHandle.find(reinterpret_cast<uintptr_t>(handle));
  return it != r.byHandle.end() && it->second.kind == kind ? it->second.record : nullptr;
}

void* HandleFor(const void* record) {
  if (!record) return nullptr;
  Registry& r = Live();
  std::lock_guard<std::mutex> g(r.lock);
  auto it = r.byRecord.find(record);
  return it == r.byRecord.end() ? nullptr : reinterpret_cast<void*>(it->second);
}

void CountCall() { ++gCalls; }
void CountBookMade() { ++gMade, ++gAlive; }
void CountBookReleased() { --gAlive; }
void CountReleaseCall() { ++gReleased; }

void EnlistSheet(const Sheet& s, bool on) {
  auto mark = [on](const void* p, Kind k) { on ? Enlist(p, k) : Unlist(p); };
  mark(&s, Kind::Sheet);
  if (!s.filter) return;
  mark(s.filter.get(), Kind::AutoFilter);
  for (auto& col : s.filter->columns) mark(col.get(), Kind::FilterColumn);
}

void EnlistContent(const Content& c, bool on) {
  for (auto& s : c.sheets) EnlistSheet(*s, on);
  for (auto& f : c.formats) on ? Enlist(f.get(), Kind::Format) : Unlist(f.get());
  for (auto& f : c.fonts) on ? Enlist(f.get(), Kind::Font) : Unlist(f.get());
}

}  // namespace kit

extern "C" {
int32_t XLAPI xlStandinBooksAlive(void) { return kit::gAlive; }
int32_t XLAPI xlStandinBooksReleased(void) { return kit::gReleased; }
int32_t XLAPI xlStandinCalls(void) { return kit::gCalls; }
int32_t XLAPI xlStandinHandleAlive(const void* handle) {
  kit::Registry& r = kit::Live();
  std::lock_guard<std::mutex> g(r.lock);
  return r.byHandle.count(reinterpret_cast<uintptr_t>(handle)) ? 1 : 0;
}
}
