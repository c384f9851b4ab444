#include <algorithm>
#include <map>
#include <vector>

#include "common/text.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "theme/image_pack.h"
#include "theme/image_pack_writer.h"
#include "tools/command.h"
#include "tools/commands/arguments.h"
#include "tools/output/output_file.h"
#include "tools/output/output_text.h"
#include "tools/release/format_writers.h"
#include "tools/release/native_folder.h"

namespace miren::tools {
namespace {

constexpr char kImagepackUsage[] =
    "usage: patchtool imagepack DIR OUT\n"
    "       patchtool imagepack --list PACK\n"
    "\n"
    "Builds the launcher's image pack (shipped as Textures\\miren_launcher.mpk) from\n"
    "the images in DIR/logos, DIR/backgrounds and DIR/thumbs, stored unchanged and\n"
    "sorted by name. Logos are PNG; backgrounds JPEG or PNG; thumbs are the gallery\n"
    "slides named in launcher.ini. Every name must fit 95 bytes with its folder.\n"
    "--list shows the entries of a pack and whether each image decodes. OUT -\n"
    "writes the pack to standard output.\n";

constexpr const char* kFolders[] = {"logos", "backgrounds", "thumbs"};

bool LooksLikeImage(std::string_view bytes) {
  return bytes.starts_with("\x89PNG\r\n\x1a\n") || bytes.starts_with("\xff\xd8\xff");
}

// What the launcher never shows, so the operator hears of it now.
void WarnAboutUse(CommandIo& io, std::string_view folder, const std::string& name,
                  const std::string& bytes) {
  const std::string entry = std::string(folder) + "/" + name;
  if (!LooksLikeImage(bytes)) {
    io.err << "warning: " << entry << " is neither PNG nor JPEG; the launcher cannot show it\n";
  }
  if (folder == "logos" && !EndsWithIgnoreCaseAscii(name, ".png")) {
    io.err << "warning: " << entry << ": the launcher only picks logos ending in .png\n";
  }
  if (folder == "backgrounds" && !EndsWithIgnoreCaseAscii(name, ".jpg") &&
      !EndsWithIgnoreCaseAscii(name, ".png")) {
    io.err << "warning: " << entry
           << ": the launcher only picks backgrounds ending in .jpg or .png\n";
  }
}

// The launcher looks names up without case and takes the first entry that
// matches, so of two such names only the first is ever shown.
void WarnAboutCaseTwins(CommandIo& io, const std::vector<ImagePackFile>& files) {
  std::map<std::string, const std::string*> seen;
  for (const ImagePackFile& file : files) {
    const auto [it, inserted] = seen.emplace(LowerAscii(file.name), &file.name);
    if (!inserted) {
      io.err << "warning: " << *it->second << " and " << file.name
             << " differ only in case: the launcher always shows " << *it->second << "\n";
    }
  }
}

int ListPack(const std::string& path, CommandIo& io) {
  CImagePack pack;
  if (!pack.Load(path)) {
    return Failure(io, "imagepack", path + " is not a readable image pack (or holds no images)");
  }
  io.out << path << ": " << CountOf(pack.count(), "image") << "\n";
  for (std::uint32_t i = 0; i < pack.count(); ++i) {
    const std::string name(pack.EntryName(i));
    const size_t slash = name.find('/');
    io.out << "  " << name;
    if (slash == std::string::npos) {
      io.out << "  (outside every folder: never shown)\n";
      continue;
    }
    const platform::Bitmap image = pack.LoadImage(name.substr(0, slash), name.substr(slash + 1));
    if (image.empty()) {
      io.out << "  (does not decode)\n";
    } else {
      io.out << "  " << image.width() << "x" << image.height() << "\n";
    }
  }
  return kExitOk;
}

}  // namespace

int RunImagePackCommand(const Arguments& args, CommandIo& io) {
  ParsedArguments parsed;
  std::string error;
  if (!ParseArguments(args, {{"--list"}}, &parsed, &error)) {
    return UsageError(io, "imagepack", error);
  }
  if (parsed.help) {
    io.out << kImagepackUsage;
    return kExitOk;
  }
  if (parsed.Has("--list")) {
    if (!parsed.positionals.empty()) {
      return UsageError(io, "imagepack", "--list takes only the PACK");
    }
    return ListPack(parsed.Value("--list"), io);
  }
  if (parsed.positionals.size() != 2) return UsageError(io, "imagepack", "give DIR and OUT");
  const std::string root = WithTrailingSeparator(parsed.positionals[0]);
  const std::string& out = parsed.positionals[1];
  if (!CheckIsFolder(parsed.positionals[0], &error)) return Failure(io, "imagepack", error);
  const std::string outputProblem = DescribeOutputProblem(out);
  if (!outputProblem.empty()) return Failure(io, "imagepack", outputProblem);

  std::vector<ImagePackFile> files;
  bool anyFolder = false;
  for (const char* folder : kFolders) {
    std::vector<platform::FolderEntry> entries;
    if (!platform::ListFolder(root + folder, &entries)) {
      // A folder that is there but cannot be read would leave its images
      // out of the pack without a word.
      platform::FileAttributes attributes;
      if (!platform::GetFileAttributes(root + folder, &attributes)) continue;
      return Failure(io, "imagepack", CannotReadFolder(root + folder) + "; nothing written");
    }
    anyFolder = true;
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    for (const platform::FolderEntry& entry : entries) {
      const std::string entryName = std::string(folder) + "/" + entry.name;
      if (entry.attributes.isFolder || entry.attributes.isReparsePoint ||
          entry.attributes.isSpecial) {
        io.err << "warning: skipping " << entryName << " (not a plain file)\n";
        continue;
      }
      if (entryName.size() >= kImagePackNameSize) {
        return Failure(io, "imagepack",
                       entryName + ": the name is longer than " +
                           std::to_string(kImagePackNameSize - 1) + " bytes; nothing written");
      }
      ImagePackFile file;
      file.name = entryName;
      const std::string native = root + folder + platform::kNativeSeparator + entry.name;
      if (!platform::ReadWholeFile(native, &file.bytes)) {
        return Failure(io, "imagepack", CannotRead(native) + "; nothing written");
      }
      WarnAboutUse(io, folder, entry.name, file.bytes);
      files.push_back(std::move(file));
    }
  }
  if (!anyFolder) {
    return Failure(io, "imagepack", root + " holds none of logos/, backgrounds/ and thumbs/");
  }
  if (files.empty()) {
    return Failure(io, "imagepack", "no images found; the launcher ignores an empty pack");
  }
  WarnAboutCaseTwins(io, files);
  std::string directoryText;
  for (const ImagePackFile& file : files) directoryText += file.name + '\n';
  const ScramblerParameters parameters = ParametersFor(directoryText);
  std::string pack;
  if (!BuildImagePack(files, parameters.first, parameters.second, &pack, &error)) {
    return Failure(io, "imagepack", error + "; nothing written");
  }
  CImagePack check;
  if (!check.LoadFromMemory(std::vector<std::uint8_t>(pack.begin(), pack.end())) ||
      check.count() != files.size()) {
    return Failure(io, "imagepack", "the launcher would not read the pack back; nothing written");
  }
  if (!WriteCommandOutput(io, out, pack, &error)) return Failure(io, "imagepack", error);
  SummaryStream(io, out) << "wrote " << out << ": " << CountOf(files.size(), "image") << ", "
                         << CountOf(pack.size(), "byte") << "\n";
  return kExitOk;
}

}  // namespace miren::tools
