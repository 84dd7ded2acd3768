// XLBookZQV: loads and saves whose kit call runs on a worker thread while the host thread yields.
// Every check, conversion and exception happens on the host thread; the worker makes one kit call.
#include "book_members.h"
#include "host_api.h"
#include "worker_thread.h"

namespace {

// Handed to the worker; lives on the member's stack for the run.
struct BookJob {
  BookHandle book = nullptr;
  const XLChar* path = nullptr;
  const char* data = nullptr;  // a load's bytes, or the kit's bytes after a raw save
  uint32_t length = 0;
  uint8_t result = 0;
};

void SaveBookJob(void* param) {
  auto* job = static_cast<BookJob*>(param);
  if (job->path) {
    job->result = KitEntry<Kit::xlBookSaveW>()(job->book, job->path) != 0;
    return;
  }
  const char* bytes = nullptr;
  uint32_t count = 0;
  job->result = KitEntry<Kit::xlBookSaveRawW>()(job->book, &bytes, &count) != 0;
  job->data = bytes;
  job->length = count;
}

void LoadBookJob(void* param) {
  auto* job = static_cast<BookJob*>(param);
  if (job->path) job->result = KitEntry<Kit::xlBookLoadW>()(job->book, job->path) != 0;
  if (job->data) job->result = KitEntry<Kit::xlBookLoadRawW>()(job->book, job->data, job->length) != 0;
}

// While the host thread yields, host code may drop its last reference to the book, write its
// Handle, or call members of it and of its objects. For the run the book object stays locked and
// is marked busy with the kit book the worker uses, so that kit book is not released under the
// worker, whichever object holds it then, and those members refuse.
class BusyBook {
 public:
  BusyBook(HostObject book, BookHandle working) : book_(book), locked_(LockIfHostCan(book)) {
    SetBookBusy(book_, working);
  }
  ~BusyBook() {
    SetBookBusy(book_, nullptr);
    if (locked_) REALUnlockObject(book_);  // may run the destructor: nothing of the book is touched after this
  }
  BusyBook(const BusyBook&) = delete;
  BusyBook& operator=(const BusyBook&) = delete;

  // Runs the job on a worker thread while the host thread yields. Where the host cannot hold the
  // book (or the bytes the job reads) for the yields, host code running then could free them under
  // the worker, so the job runs on the host thread, without yields.
  bool Run(BookJob& job, WorkFunction work, bool argumentsHeld = true) const {
    if (locked_ && argumentsHeld) return RunOnWorkerThread(&job, work, nullptr);
    work(&job);
    return true;
  }

 private:
  HostObject book_;
  bool locked_;
};

// A save or load by path. Without a path nothing runs: a save with no path would be taken as a raw
// save whose bytes are dropped, and reported as a success.
HostBoolean RunPathJob(HostObject self, BookHandle book, const XLChar* path, WorkFunction work) {
  if (!path) return false;
  BookJob job;
  job.book = book;
  job.path = path;
  {
    BusyBook busy(self, book);
    if (!busy.Run(job, work)) return false;
    if (work == LoadBookJob) ForgetBookContents(book);
  }
  return job.result != 0;
}

HostBoolean RunLoadRawJob(HostObject self, BookHandle book, const DataArgument& bytes) {
  if (!bytes.data) return false;  // nothing to load
  BookJob job;
  job.book = book;
  job.data = static_cast<const char*>(bytes.data);
  job.length = bytes.length;
  {
    BusyBook busy(self, book);
    if (!busy.Run(job, LoadBookJob, bytes.Held())) return false;
    ForgetBookContents(book);
  }
  return job.result != 0;
}

template <Kit k, WorkFunction work>
HostBoolean HOSTCALL ByPathString(HostObject self, HostString path) {
  BookHandle book = CheckedMember<BookHandle, k>(self);
  if (!book) return false;
  StringConverter text(path);  // a nil String gives empty text
  return RunPathJob(self, book, text.UTF16(), work);
}

template <Kit k, WorkFunction work>
HostBoolean HOSTCALL ByPathItem(HostObject self, HostObject item) {
  BookHandle book = CheckedMember<BookHandle, k>(self);
  if (!book || !CheckRequired(item, "value", "path is nil")) return false;
  PathArgument path(item);
  return RunPathJob(self, book, path.WidePath(), work);
}

template <class Source>
HostBoolean HOSTCALL LoadRawMT(HostObject self, Source data) {
  BookHandle book = CheckedMember<BookHandle, Kit::xlBookLoadRawW>(self);
  if (!book) return false;
  if constexpr (std::is_same_v<Source, HostString>) {
    DataArgument bytes(data);
    return RunLoadRawJob(self, book, bytes);
  } else {
    DataArgument bytes(data, 0, 0);  // the whole block
    return RunLoadRawJob(self, book, bytes);
  }
}

// The output is cleared after the entry test and filled from the kit's bytes after the run; the
// book stays locked until then, since the bytes are its kit book's.
template <class Output>
HostBoolean HOSTCALL SaveRawMT(HostObject self, Output* data) {
  if (!CheckedEntry<Kit::xlBookSaveRawW>()) return false;
  ClearBytesOutput(data);
  if (!CheckNotBusy<BookHandle>(self)) return false;
  BookHandle book = CheckedHandle<BookHandle>(self);
  if (!book) return false;
  BookJob job;
  job.book = book;
  BusyBook busy(self, book);
  if (!busy.Run(job, SaveBookJob)) return false;
  return FillBytesOutput(data, job.data, job.length) && job.result != 0;
}

MethodDefinition gMethods[] = {
    Method(Fn(&ByPathString<Kit::xlBookSaveW, SaveBookJob>), "SaveMT(path as string) as boolean"),
    Method(Fn(&ByPathItem<Kit::xlBookSaveW, SaveBookJob>), "SaveMT(path as folderitem) as boolean"),
    Method(Fn(&ByPathString<Kit::xlBookLoadW, LoadBookJob>), "LoadMT(path as string) as boolean"),
    Method(Fn(&ByPathItem<Kit::xlBookLoadW, LoadBookJob>), "LoadMT(path as folderitem) as boolean"),
    Method(Fn(&SaveRawMT<HostString>), "SaveRawMT(byref data as string) as boolean"),
    Method(Fn(&SaveRawMT<HostObject>), "SaveRawMT(byref data as MemoryBlock) as boolean"),
    Method(Fn(&LoadRawMT<HostString>), "LoadRawMT(data as string) as boolean"),
    Method(Fn(&LoadRawMT<HostObject>), "LoadRawMT(data as MemoryBlock) as boolean"),
};

}  // namespace

Records<MethodDefinition> BookWorkerThreadMethods() { return gMethods; }
