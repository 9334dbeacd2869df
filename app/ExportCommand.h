#pragma once
/// Headless export: `zarvo --export-png OUT.png FILE`. Needs no display.
/// Returns the process exit status.
int RunExportCommand(int argc, char** argv);
/// True when the command line asks for the headless export.
bool IsExportCommand(int argc, char** argv);
/// Prints the command-line switches.
void PrintUsage();
