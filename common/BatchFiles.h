#pragma once
// Batch files run through the command processor, with the batch file's path
// quoted as one argument, so that blanks or shell characters in the folder
// name cannot change what runs.
#include <windows.h>

#include <string>

// The command processor's command line for one batch file.
std::string BatchCommandLine(const std::string& batchPath);

// Starts the batch file with folder as its current directory; the process
// handle (the caller closes it), or null when it could not be started.
HANDLE StartBatchFile(const std::string& batchPath, const std::string& folder);
