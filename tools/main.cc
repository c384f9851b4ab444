#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/message_box.h"
#include "platform/program_arguments.h"
#include "platform/terminal.h"
#include "tools/command.h"
#include "tools/commands/version_text.h"
#include "tools/output/output_text.h"

namespace {

struct Subcommand {
  std::string_view name;
  std::string_view summary;
  int (*run)(const miren::tools::Arguments&, miren::tools::CommandIo&);
};

constexpr Subcommand kSubcommands[] = {
    {"manifest", "hash a release folder and write its manifest.txt",
     miren::tools::RunManifestCommand},
    {"check-manifest", "show what the launcher reads from a manifest",
     miren::tools::RunCheckManifestCommand},
    {"diff", "what clients download and delete between two manifests",
     miren::tools::RunDiffCommand},
    {"publish", "copy a release into a web root, manifest.txt last",
     miren::tools::RunPublishCommand},
    {"store", "write the chunk store for a release in a web root", miren::tools::RunStoreCommand},
    {"gc", "delete store chunks no recent release uses", miren::tools::RunGcCommand},
    {"rollback", "make an earlier published release live again", miren::tools::RunRollbackCommand},
    {"keygen", "make a key that signs releases", miren::tools::RunKeygenCommand},
    {"sign", "sign a manifest so launchers can trust it", miren::tools::RunSignCommand},
    {"verify", "check a folder or a published release against its manifest",
     miren::tools::RunVerifyCommand},
    {"status", "what clients see at a release URL right now", miren::tools::RunStatusCommand},
    {"serve", "serve a release folder over HTTP on this machine", miren::tools::RunServeCommand},
    {"pack", "wrap a game file in a packed container", miren::tools::RunPackCommand},
    {"unpack", "take the content out of a packed container", miren::tools::RunUnpackCommand},
    {"encrypt", "encrypt a game text file", miren::tools::RunEncryptCommand},
    {"decrypt", "read a game text file in any form as plain text", miren::tools::RunDecryptCommand},
    {"imagepack", "build or list the launcher's image pack", miren::tools::RunImagePackCommand},
    {"installer", "make the installer players download", miren::tools::RunInstallerCommand},
};

void PrintUsage(std::ostream& out) {
  out << "usage: patchtool COMMAND [ARGUMENTS]   (patchtool COMMAND --help for details)\n"
         "       patchtool --version\n"
         "\n"
         "Publishes releases for the launcher: every file it writes is read by the\n"
         "launcher's own code.\n"
         "\n"
         "commands:\n";
  for (const Subcommand& subcommand : kSubcommands) {
    out << "  " << subcommand.name << std::string(16 - subcommand.name.size(), ' ')
        << subcommand.summary << "\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = miren::platform::ProgramArguments(argc, argv);
  if (arguments.size() < 2) {
    PrintUsage(std::cerr);
    return miren::tools::kExitUsage;
  }
  const std::string_view name = arguments[1];
  if (name == "--help" || name == "-h" || name == "help") {
    PrintUsage(std::cout);
    return miren::tools::kExitOk;
  }
  if (name == "--version" || name == "-V") {
    std::cout << miren::tools::VersionText();
    return miren::tools::kExitOk;
  }
  // The text reader's warnings belong on the terminal, not in a window.
  miren::platform::SetMessageBoxHandler([](const miren::platform::MessageBoxRequest& request) {
    std::cerr << "warning: " << request.text << "\n";
    return miren::platform::DefaultAnswer(request.buttons);
  });
  for (const Subcommand& subcommand : kSubcommands) {
    if (subcommand.name != name) continue;
    miren::tools::Arguments args(arguments.begin() + 2, arguments.end());
    miren::tools::CommandIo io{
        std::cout, std::cerr, miren::platform::IsTerminal(miren::platform::StandardStream::kError)};
    return subcommand.run(args, io);
  }
  std::cerr << "patchtool: unknown command \"" << miren::tools::Printable(name)
            << "\" (patchtool --help lists the commands)\n";
  return miren::tools::kExitUsage;
}
