#pragma once
/// Runs the editor: the application start-up, then the message loop. Returns the exit status.
int RunZarvoApp(int argc, char** argv);
