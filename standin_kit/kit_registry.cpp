// The registry of live handles and the call counters. A worker thread may load or save one book
// while the host thread works on another, so the registry takes a lock and the counters are atomic.
#include <atomic>
#include <mutex>
#include <unordered_map>

#include "kit_model.h"
#include "standin_stats.h"

namespace kit {
namespace {

// Handles are numbers that the registry never gives out twice, not the records' addresses: a
// freed record's memory may hold a new record, and a stale handle must not reach it.
struct Entry {
  Kind kind;
  void* record;
};
struct Registry {
  std::mutex lock;
  std::unordered_map<uintptr_t, Entry> byHandle;
  std::unordered_map<const void*, uintptr_t> byRecord;
  uintptr_t last = 0x10000;
};
Registry& Live() {
  static auto* live = new Registry;  // outlives static destructors
  return *live;
}
std::atomic<int32_t> gCalls{0}, gMade{0}, gReleased{0}, gAlive{0};

}  // namespace

void Enlist(const void* record, Kind kind) {
  Registry& r = Live();
  std::lock_guard<std::mutex> g(r.lock);
  r.last += 4;
  if (r.last < 0x10000) r.last = 0x10000;  // after a wrap, still never 0
  r.byHandle[r.last] = Entry{kind, const_cast<void*>(record)};
  r.byRecord[record] = r.last;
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
}
