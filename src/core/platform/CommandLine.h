#pragma once
// The command line and the standard streams of a command-line program.

#include <string>
#include <vector>

namespace kelvora {

// The program's arguments (without the program name) as UTF-8. On Windows they are read as
// UTF-16 from the system (GetCommandLineW), so that a Japanese file name arrives whole
// whatever the system's code page; elsewhere they are argv as it is.
std::vector<std::string> commandLineArguments(int argc, char** argv);

// Makes the standard output and error streams carry the program's bytes as they are: UTF-8
// text with LF line ends, on every system (Windows would turn LF into CR LF and show UTF-8
// as its code page).
void useStandardStreamsAsBytes();

}  // namespace kelvora
