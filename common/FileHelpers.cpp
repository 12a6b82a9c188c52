/*
 * Wraps file-system queries, a block copy that replaces its target only after a complete write,
 * working-directory changes, base-name extraction and the system open and save dialogs. Both
 * dialog entry points share one builder that derives filter and default extension from the
 * caller's extension and runs the dialog through the RunFileDialog pointer. Copy failures leave
 * their first error code for GetLastError.
 */
#include "FileHelpers.h"

#include <direct.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "SysUtils.h"

namespace {

bool RunSystemFileDialog(bool save, OPENFILENAMEA& request) {
  return (save ? GetSaveFileNameA(&request) : GetOpenFileNameA(&request)) != FALSE;
}

bool ShowFileDialog(bool save, HWND owner, const AnsiString& folder, const AnsiString& extension,
                    AnsiString& path, const AnsiString& defaultName) {
  // *.CFG, .CFG and CFG all give CFG.
  AnsiString ext = extension;
  int dot = extension.Pos(".");
  if (dot > 0 && dot < extension.Length()) ext = extension.SubString(dot + 1, extension.Length());

  // The filter is description and pattern, each ended by a NUL, with an extra NUL closing the
  // list, as the dialog requires.
  std::string filter = "File Type (*." + ext.str() + ")";
  filter += '\0';
  filter += "*." + ext.str();
  filter += '\0';
  filter += '\0';

  std::vector<char> fileBuffer(MAX_PATH * 4, '\0');
  // Only the base name seeds the dialog: C:\Cfg\Run.cfg starts as Run; the zeroed buffer keeps its
  // last byte as terminator.
  std::string initialName = GetFileBaseName(defaultName).str();
  std::strncpy(fileBuffer.data(), initialName.c_str(), fileBuffer.size() - 1);

  OPENFILENAMEA request = {};
  request.lStructSize = sizeof request;
  request.hwndOwner = owner;
  request.lpstrFilter = filter.c_str();
  request.nFilterIndex = 1;
  request.lpstrFile = fileBuffer.data();
  request.nMaxFile = static_cast<DWORD>(fileBuffer.size());
  // An empty folder lets the system choose where to start.
  request.lpstrInitialDir = folder.IsEmpty() ? nullptr : folder.c_str();
  request.lpstrTitle = save ? "Save File" : "Open File";
  request.lpstrDefExt = ext.c_str();
  request.Flags = OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER;
  // path changes only when the dialog returns a name; cancel leaves it as it was.
  if (!RunFileDialog(save, request)) return false;
  path = AnsiString(fileBuffer.data());
  return true;
}

}  // namespace

FileDialogFunction RunFileDialog = RunSystemFileDialog;

bool DoesDirExist(const char* path) {
  if (!path) return false;
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Any attributes count, so a folder also exists here.
bool DoesFileExist(const char* path) { return path && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// True only when the file opens for reading; an existing file that cannot be opened gives false.
bool FileExistsByOpen(const AnsiString& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  std::fclose(file);
  return true;
}

bool BackupFile(const char* path) {
  // A missing file needs no backup and counts as success; Setup.cfg is copied to Setup.cfg.BAK.
  if (!path || !DoesFileExist(path)) return true;
  return CopyFileBlocks(path, (std::string(path) + ".BAK").c_str());
}

namespace {
// The reason of the first failing step survives the clean-up calls after it.
bool CopyFailed(DWORD error) {
  SetLastError(error ? error : ERROR_WRITE_FAULT);
  return false;
}
}  // namespace

// The copy goes to a temporary file beside the target, which replaces the
// target only when every block was written: a full disk keeps the old copy.
bool CopyFileBlocks(const char* source, const char* target) {
  if (!source || !target) return CopyFailed(ERROR_INVALID_PARAMETER);
  FILE* in = std::fopen(source, "rb");
  if (!in) return CopyFailed(GetLastError());
  std::string temporary = std::string(target) + ".TMP";
  FILE* out = std::fopen(temporary.c_str(), "wb");
  if (!out) {
    DWORD error = GetLastError();
    std::fclose(in);
    return CopyFailed(error);
  }
  char block[8192];
  bool good = true;
  DWORD error = 0;
  size_t got;
  do {
    got = std::fread(block, 1, sizeof block, in);
    // A short read ends the loop; a short write stops it at once with its error.
    if (got > 0 && std::fwrite(block, 1, got, out) != got) {
      good = false;
      error = GetLastError();
    }
  } while (good && got == sizeof block);
  if (std::ferror(in)) good = false;
  std::fclose(in);
  if (std::fclose(out) != 0 && good) {
    good = false;
    error = GetLastError();
  }
  // WRITE_THROUGH makes the move return only after it reached the disk; on any failure the
  // temporary file is deleted.
  if (good && MoveFileExA(temporary.c_str(), target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  if (good) error = GetLastError();
  DeleteFileA(temporary.c_str());
  return CopyFailed(error);
}

void ChangeDriveAndDir(const char* path) {
  if (!path) return;
  // Drive numbers count from 1 for A, so D:\Data selects drive 4; a failing SetCurrentDirectoryA
  // is ignored.
  if (std::strlen(path) > 2 && path[1] == ':') {
    int letter = std::toupper(static_cast<unsigned char>(path[0]));
    if (letter >= 'A' && letter <= 'Z') _chdrive(letter - 'A' + 1);
  }
  SetCurrentDirectoryA(path);
}

void ChangeDriveAndDirStd(const std::string& path) {
  if (!path.empty()) ChangeDriveAndDir(path.c_str());
}

AnsiString GetFileBaseName(const AnsiString& path) {
  try {
    AnsiString text = path.Length() >= 260 ? path.SubString(1, 259) : path;
    std::string name = text.Trim().str();
    // Cuts after the last backslash or colon (not slash) and at the first dot: C:\Logs\Run.2.Log
    // gives Run.
    size_t cut = name.find_last_of("\\:");
    if (cut != std::string::npos) name = name.substr(cut + 1);
    size_t dot = name.find('.');
    return AnsiString(dot == std::string::npos ? name : name.substr(0, dot));
  } catch (...) {
    return AnsiString();
  }
}

std::string GetStdFileBaseName(const std::string& path) {
  std::string name = path;
  size_t cut = name.find_last_of("\\/:");
  if (cut != std::string::npos) name = name.substr(cut + 1);
  // Unlike GetFileBaseName, slashes also cut and only the last dot does: Run.2.Log gives Run.2.
  size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

bool IsFileWriteProtected(const AnsiString& path) {
  if (!FileExists(path)) return false;
  DWORD attributes = GetFileAttributesA(path.c_str());
  // Unreadable attributes count as protected; read-only, system, compressed or offline do too,
  // while archive alone does not.
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  if (attributes == FILE_ATTRIBUTE_NORMAL) return false;
  const DWORD protecting =
      FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_COMPRESSED | FILE_ATTRIBUTE_OFFLINE;
  return (attributes & protecting) != 0;
}

bool ShowOpenFileDialog(HWND owner, const AnsiString& folder, const AnsiString& extension, AnsiString& path,
                        const AnsiString& defaultName) {
  return ShowFileDialog(false, owner, folder, extension, path, defaultName);
}

bool ShowSaveFileDialog(HWND owner, const AnsiString& folder, const AnsiString& extension, AnsiString& path,
                        const AnsiString& defaultName) {
  return ShowFileDialog(true, owner, folder, extension, path, defaultName);
}
