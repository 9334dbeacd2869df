#pragma once
/// The command line without the editor: help, the version, and the exports of drawings
/// and SVG files to PNG, SVG and PDF.
/// Needs no display. Returns the process exit status.
int RunExportCommand(int argc, char** argv);
/// True when the command line holds any option, so it is not the editor's.
bool IsExportCommand(int argc, char** argv);
/// Prints the command-line switches to standard output.
void PrintUsage();
/// Prints the one-line usage to standard error, after a wrong command line.
void PrintUsageLine();
/// The program's version, from the project's version number.
const char* ZarvoVersion();

/// Exit status of a command line the program does not understand.
inline constexpr int kExitUsage = 2;
