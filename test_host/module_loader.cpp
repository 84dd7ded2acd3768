// Loads a fresh copy of a module file, so that each load gets fresh module state. Copies are never
// unloaded: a worker thread of the module may still run in one.
#include <atomic>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "host_internal.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace th {
namespace {

namespace fs = std::filesystem;

int ProcessId() {
#if defined(_WIN32)
  return static_cast<int>(GetCurrentProcessId());
#else
  return static_cast<int>(getpid());
#endif
}

bool ProcessAlive(int pid) {
#if defined(_WIN32)
  HANDLE p = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (!p) return GetLastError() == ERROR_ACCESS_DENIED;
  const bool running = WaitForSingleObject(p, 0) == WAIT_TIMEOUT;
  CloseHandle(p);
  return running;
#else
  return kill(pid, 0) == 0 || errno == EPERM;
#endif
}

// Removes what can be removed of a folder in one pass; a copy still loaded elsewhere stays.
void RemoveFolder(const fs::path& dir) {
  std::error_code ec;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir, ec)) files.push_back(entry.path());
  for (const fs::path& f : files) fs::remove(f, ec);
  fs::remove(dir, ec);
}

// This process's folder of copies, named "<pid>_<start time>" so that a reused process id never
// names the folder of a process that is still running. Folders of processes that have ended are
// removed on first use.
fs::path CopyFolder() {
  static const fs::path folder = [] {
    std::error_code ec;
    const fs::path root = fs::temp_directory_path(ec) / "zqv_module_copies";
    const int self = ProcessId();
    std::vector<fs::path> stale;
    for (const auto& entry : fs::directory_iterator(root, ec)) {
      const int pid = std::atoi(entry.path().filename().string().c_str());
      if (pid > 0 && pid != self && !ProcessAlive(pid)) stale.push_back(entry.path());
    }
    for (const fs::path& dir : stale) RemoveFolder(dir);
    const auto started = std::chrono::system_clock::now().time_since_epoch().count();
    fs::path dir = root / (std::to_string(self) + "_" + std::to_string(started));
    fs::create_directories(dir, ec);
    return dir;
  }();
  return folder;
}

}  // namespace

std::string NativeModulePath(const std::string& path) {
#if defined(_WIN32)
  if (!path.empty() && path[0] == '/') {
    std::string out = "Z:" + path;
    for (char& c : out)
      if (c == '/') c = '\\';
    return out;
  }
#endif
  return path;
}

void* LoadModuleCopy(const std::string& path, std::string* error) {
  static std::atomic<int> counter{0};
  std::error_code ec;
  const fs::path source = fs::u8path(NativeModulePath(path));
  if (!fs::is_regular_file(source, ec)) {
    *error = "no such file";
    return nullptr;
  }
  const fs::path copy = CopyFolder() / (source.stem().string() + "_" + std::to_string(++counter) + source.extension().string());
  if (!fs::copy_file(source, copy, fs::copy_options::overwrite_existing, ec)) {
    *error = "cannot copy to " + copy.string() + ": " + ec.message();
    return nullptr;
  }
#if defined(_WIN32)
  HMODULE module = LoadLibraryW(copy.wstring().c_str());
  if (!module) *error = "LoadLibraryW failed with " + std::to_string(GetLastError());
  return reinterpret_cast<void*>(module);
#else
  void* module = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) *error = dlerror();
  fs::remove(copy, ec);  // the mapping stays
  return module;
#endif
}

void* ModuleSymbol(void* module, const char* name) {
#if defined(_WIN32)
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
#else
  return dlsym(module, name);
#endif
}

}  // namespace th
