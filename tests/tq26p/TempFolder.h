/*
 * Makes a uniquely named folder under the temporary folder when constructed, and when destroyed
 * deletes the files directly inside it and then the folder; tests build paths in it with File and
 * cannot copy it.
 */
#pragma once
// A fresh folder under the temporary folder, removed with its files.
#include <windows.h>

#include <string>

class TempFolder {
 public:
  TempFolder() {
    // The counter is shared by every instance in the process, so two folders made by process 1234
    // are named tq26p-1234-1 and tq26p-1234-2.
    static int counter = 0;
    char base[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, base);
    path_ = std::string(base) + "tq26p-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
    CreateDirectoryA(path_.c_str(), nullptr);
  }
  ~TempFolder() {
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((path_ + "\\*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        std::string name = found.cFileName;
        if (name != "." && name != "..") DeleteFileA((path_ + "\\" + name).c_str());
      } while (FindNextFileA(find, &found));
      FindClose(find);
    }
    RemoveDirectoryA(path_.c_str());
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
};
