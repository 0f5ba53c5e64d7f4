#pragma once
// The subcommands of vexoxm; each takes the arguments after its own name (argv[0] is the
// subcommand) and returns the process exit code.

int InfoCommand(int argc, char** argv);
int PlayCommand(int argc, char** argv);
int RenderCommand(int argc, char** argv);
