#include "BatchFiles.h"

namespace {

std::string CommandProcessorPath() {
  char folder[MAX_PATH] = {};
  UINT length = GetSystemDirectoryA(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return "cmd.exe";
  return std::string(folder, length) + "\\cmd.exe";
}

}  // namespace

std::string BatchCommandLine(const std::string& batchPath) {
  // With /s the command processor takes off the outer pair of quotes only
  // and keeps the inner pair around the path.
  return "cmd.exe /s /c \"\"" + batchPath + "\"\"";
}

HANDLE StartBatchFile(const std::string& batchPath, const std::string& folder) {
  // A quote inside a path would end the quoted argument early.
  if (batchPath.find('"') != std::string::npos) return nullptr;
  std::string program = CommandProcessorPath();
  std::string commandLine = BatchCommandLine(batchPath);
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
    return nullptr;
  }
  CloseHandle(process.hThread);
  return process.hProcess;
}
