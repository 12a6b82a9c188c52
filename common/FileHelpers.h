#pragma once
// File and folder tests, the directory change, the settings backup and the
// open and save dialogs.
#include <windows.h>
#include <commdlg.h>

#include <string>

#include "AnsiString.h"

// False when an existing file could not be copied; GetLastError says why.
bool BackupFile(const char* path);
// Copies source to target; a failed read or write leaves the target as it
// was and answers false, with the system's reason in GetLastError.
bool CopyFileBlocks(const char* source, const char* target);
bool DoesDirExist(const char* path);
bool DoesFileExist(const char* path);
bool FileExistsByOpen(const AnsiString& path);
void ChangeDriveAndDir(const char* path);
void ChangeDriveAndDirStd(const std::string& path);
AnsiString GetFileBaseName(const AnsiString& path);
std::string GetStdFileBaseName(const std::string& path);
bool IsFileWriteProtected(const AnsiString& path);

bool ShowOpenFileDialog(HWND owner, const AnsiString& folder, const AnsiString& extension, AnsiString& path,
                        const AnsiString& defaultName);
bool ShowSaveFileDialog(HWND owner, const AnsiString& folder, const AnsiString& extension, AnsiString& path,
                        const AnsiString& defaultName);

// The dialogs run through this pointer (GetOpenFileNameA / GetSaveFileNameA
// by default), so tests can answer them.
using FileDialogFunction = bool (*)(bool save, OPENFILENAMEA& request);
extern FileDialogFunction RunFileDialog;
