#pragma once
/// Headless export: `zarvo --export-png OUT.png FILE` and `zarvo --export-svg OUT.svg FILE`.
/// Needs no display. Returns the process exit status.
int RunExportCommand(int argc, char** argv);
/// True when the command line asks for the headless export.
bool IsExportCommand(int argc, char** argv);
/// Prints the command-line switches to standard output.
void PrintUsage();
/// Prints the one-line usage to standard error, after a wrong command line.
void PrintUsageLine();
/// The program's version, from the project's version number.
const char* ZarvoVersion();

/// Exit status of a command line the program does not understand.
inline constexpr int kExitUsage = 2;
