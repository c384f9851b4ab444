#include "tools/release/delta_store.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>

#include "patch/delta/file_cutter.h"
#include "patch/delta/store_layout.h"
#include "platform/file_copy.h"
#include "platform/file_digest.h"
#include "platform/file_lock.h"
#include "platform/file_stream.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/system_error.h"
#include "platform/zstd_compress.h"
#include "platform/zstd_dictionary.h"
#include "tools/output/output_text.h"
#include "tools/release/chunk_dictionary.h"
#include "tools/release/native_folder.h"
#include "tools/release/parallel_work.h"

namespace miren::tools {
namespace {

// A store path ('/' separators) under the web root, as a native path.
std::string InStore(const std::string& root, std::string_view storePath) {
  std::string relative(storePath);
  std::replace(relative.begin(), relative.end(), '/', '\\');
  return platform::NativePath(root, relative);
}

bool CreateFolders(const std::string& root, std::string_view storePath, std::string* error) {
  for (std::size_t slash = storePath.find('/'); slash != std::string_view::npos;
       slash = storePath.find('/', slash + 1)) {
    const std::string folder = InStore(root, storePath.substr(0, slash));
    if (!platform::CreateFolder(folder)) {
      *error = "cannot create the folder " + folder + ": " + platform::LastSystemErrorText();
      return false;
    }
  }
  return true;
}

// Writes a store object beside its name and renames it into place, so no
// client ever reads half of one. One that is already there with the same
// size stays: its name says what it holds (patchtool verify checks that).
bool PutObject(const std::string& root, std::string_view storePath, std::string_view bytes,
               const TemporaryNamer& temporaries, std::string* error) {
  const std::string target = InStore(root, storePath);
  platform::FileAttributes attributes;
  if (platform::GetFileAttributes(target, &attributes) && !attributes.isFolder &&
      attributes.size == bytes.size()) {
    return true;
  }
  if (!CreateFolders(root, storePath, error)) return false;
  static std::atomic<std::uint64_t> sequence{0};
  const std::string temporary =
      temporaries ? temporaries() : target + ".writing-" + std::to_string(sequence.fetch_add(1));
  platform::DeleteFile(temporary);
  if (!platform::WriteNewFile(temporary, bytes, error)) return false;
  if (!platform::MoveFileReplacing(temporary, target)) {
    *error = "cannot put " + target + " in place: " + platform::LastSystemErrorText();
    platform::DeleteFile(temporary);
    return false;
  }
  return true;
}

// Sets the stored form of a chunk already in the store: a frame made with
// `dictionary` (when one is given), the bytes as they are, or a frame without
// a dictionary (when `plainFrames` may be kept); false when the store lacks
// every form allowed.
bool FindStoredChunk(const std::string& root, const delta::IndexDictionary& dictionary,
                     bool plainFrames, delta::ChunkEntry* chunk) {
  const std::string hex = platform::Sha256Hex(chunk->sha256);
  platform::FileAttributes attributes;
  auto frameAt = [&](const std::string& storePath) {
    return platform::GetFileAttributes(InStore(root, storePath), &attributes) &&
           !attributes.isFolder && attributes.size > 0 &&
           attributes.size <= delta::MaxStoredSize(chunk->size);
  };
  if (dictionary.present() && frameAt(delta::DictionaryFrameStorePath(hex, dictionary.sha256))) {
    chunk->storedSize = static_cast<std::uint32_t>(attributes.size);
    chunk->withDictionary = true;
    return true;
  }
  const std::string raw = InStore(root, delta::ChunkStorePath(hex, false));
  if (platform::GetFileAttributes(raw, &attributes) && !attributes.isFolder &&
      attributes.size == chunk->size) {
    chunk->storedSize = 0;
    return true;
  }
  if (plainFrames && frameAt(delta::ChunkStorePath(hex, true))) {
    chunk->storedSize = static_cast<std::uint32_t>(attributes.size);
    return true;
  }
  return false;
}

struct NewChunk {
  std::size_t position = 0;  // in the index
  std::uint64_t offset = 0;  // in the file
};

// Compresses and stores the chunks the store lacks, on `threads` threads,
// each reading the file through a stream of its own; with `dictionary`
// (the index's) when one is given.
bool WriteNewChunks(const std::string& root, const std::string& source,
                    const std::vector<NewChunk>& fresh, unsigned threads,
                    const platform::ZstdCompressorDictionary* dictionary, delta::ChunkIndex* index,
                    const TemporaryNamer& temporaries, std::string* error) {
  FirstError firstError;
  const bool written = RunJobs(
      fresh.size(), threads,
      [&]() -> Job {
        auto stream = std::make_shared<platform::FileStream>();
        const bool opened = stream->Open(source, platform::FileStream::Mode::kRead);
        return [&, stream, opened](std::size_t k) {
          delta::ChunkEntry& chunk = index->chunks[fresh[k].position];
          std::string bytes(chunk.size, '\0');
          if (!opened || !stream->Seek(fresh[k].offset) ||
              stream->Read(bytes.data(), bytes.size()) != bytes.size()) {
            return firstError.Set(CannotRead(source));
          }
          platform::Sha256Digest digest;
          if (!platform::ComputeSha256(bytes.data(), bytes.size(), &digest) ||
              digest != chunk.sha256) {
            return firstError.Set(source + " changed while it was stored; store it again");
          }
          std::optional<std::string> frame = dictionary != nullptr
                                                 ? dictionary->Compress(bytes)
                                                 : platform::ZstdCompress(bytes, kChunkZstdLevel);
          const bool pays = frame && CompressionPays(bytes.size(), frame->size());
          chunk.storedSize = pays ? static_cast<std::uint32_t>(frame->size()) : 0;
          chunk.withDictionary = pays && dictionary != nullptr;
          std::string failure;
          if (!PutObject(root, delta::ChunkStorePath(chunk, index->dictionary),
                         pays ? *frame : bytes, temporaries, &failure)) {
            return firstError.Set(failure);
          }
          return true;
        };
      },
      nullptr);
  if (!written) *error = firstError.Take();
  return written;
}

}  // namespace

bool CompressionPays(std::size_t size, std::size_t compressed) {
  return compressed + size / 16 <= size;
}

bool StoreFile(const std::string& webRoot, const std::string& source, const ManifestFile& expected,
               unsigned threads, const delta::IndexDictionary& previous, ManifestDelta* delta,
               StoreStats* stats, std::string* error, const TemporaryNamer& temporaries) {
  const std::string root = WithTrailingSeparator(webRoot);
  delta::ChunkIndex index;
  index.params = delta::kDefaultChunkParams;
  const bool keepDictionary = StoreHoldsDictionary(root, previous);
  DictionarySampler sampler(expected.size, index.params.avgSize);
  // The first copy of each chunk; a chunk the file holds twice is stored
  // once, later copies take its stored form.
  std::vector<NewChunk> unique;
  std::map<platform::Sha256Digest, std::size_t> firstSeen;
  std::vector<std::pair<std::size_t, std::size_t>> repeats;
  platform::Md5Stream md5;
  const bool cut = delta::CutFile(source, index.params, [&](const delta::CutChunk& cutChunk) {
    md5.Add(cutChunk.bytes.data(), cutChunk.bytes.size());
    delta::ChunkEntry chunk;
    chunk.sha256 = cutChunk.sha256;
    chunk.size = static_cast<std::uint32_t>(cutChunk.bytes.size());
    const std::size_t position = index.chunks.size();
    const auto [seen, first] = firstSeen.emplace(chunk.sha256, position);
    if (!first) {
      repeats.emplace_back(position, seen->second);
    } else {
      unique.push_back({position, cutChunk.offset});
      if (!keepDictionary) sampler.Offer(position, cutChunk.bytes);
    }
    index.chunks.push_back(chunk);
    index.fileSize += chunk.size;
    return true;
  });
  if (!cut) {
    *error = CannotRead(source);
    return false;
  }
  if (index.fileSize != expected.size || md5.Finish() != expected.md5) {
    *error = source + " no longer matches its manifest entry; run patchtool manifest again";
    return false;
  }
  // A kept dictionary serves the chunks stored with it; new ones are stored
  // without it. A new one is used for every chunk that compresses.
  std::string trained;
  std::unique_ptr<platform::ZstdCompressorDictionary> compressor;
  if (keepDictionary) {
    index.dictionary = previous;
  } else if (std::optional<std::string> made = sampler.Train()) {
    compressor = platform::ZstdCompressorDictionary::Load(*made, kChunkZstdLevel);
    if (compressor) {
      trained = std::move(*made);
      index.dictionary = DescribeDictionary(trained);
    }
  }
  std::vector<NewChunk> fresh;
  for (const NewChunk& chunk : unique) {
    if (!FindStoredChunk(root, index.dictionary, !compressor, &index.chunks[chunk.position])) {
      fresh.push_back(chunk);
    }
  }
  if (!WriteNewChunks(root, source, fresh, threads, compressor.get(), &index, temporaries, error)) {
    return false;
  }
  for (const auto& [position, original] : repeats) {
    index.chunks[position].storedSize = index.chunks[original].storedSize;
    index.chunks[position].withDictionary = index.chunks[original].withDictionary;
  }
  if (std::none_of(index.chunks.begin(), index.chunks.end(),
                   [](const delta::ChunkEntry& chunk) { return chunk.withDictionary; })) {
    index.dictionary = {};
  } else if (!trained.empty()) {
    const std::string path =
        delta::DictionaryStorePath(platform::Sha256Hex(index.dictionary.sha256));
    if (!PutObject(root, path, trained, temporaries, error)) return false;
    stats->storedBytes += trained.size();
  }

  std::vector<std::string> parts;
  const delta::TopIndex top = delta::MakeTopIndex(index, &parts);
  for (std::size_t g = 0; g < parts.size(); ++g) {
    const std::string path = delta::PartStorePath(platform::Sha256Hex(top.groups[g].part));
    if (!PutObject(root, path, parts[g], temporaries, error)) return false;
    stats->storedBytes += parts[g].size();
  }
  const std::string bytes = delta::EncodeTopIndex(top);
  platform::Sha256Digest digest;
  if (!platform::ComputeSha256(bytes.data(), bytes.size(), &digest)) {
    *error = "cannot hash the index of " + source;
    return false;
  }
  delta->indexSha256 = platform::Sha256Hex(digest);
  delta->indexSize = bytes.size();
  if (!PutObject(root, delta::IndexStorePath(delta->indexSha256), bytes, temporaries, error)) {
    return false;
  }

  stats->files += 1;
  stats->chunks += index.chunks.size();
  stats->chunksWritten += fresh.size();
  stats->rawBytes += index.fileSize;
  stats->storedBytes += bytes.size();
  for (const auto& [sha, position] : firstSeen) {
    const delta::ChunkEntry& chunk = index.chunks[position];
    stats->storedBytes += chunk.compressed() ? chunk.storedSize : chunk.size;
  }
  return true;
}

bool ReadWholeIndex(const std::string& root, const std::string& sha256Hex, delta::ChunkIndex* index,
                    std::set<std::string>* partNames) {
  std::string bytes;
  delta::TopIndex top;
  std::string reason;
  platform::Sha256Digest digest;
  if (!platform::ReadWholeFile(InStore(root, delta::IndexStorePath(sha256Hex)), &bytes) ||
      !platform::ComputeSha256(bytes.data(), bytes.size(), &digest) ||
      platform::Sha256Hex(digest) != sha256Hex || !delta::DecodeTopIndex(bytes, &top, &reason)) {
    return false;
  }
  index->params = top.params;
  index->dictionary = top.dictionary;
  index->fileSize = top.fileSize;
  index->chunks.clear();
  for (const delta::ChunkGroup& group : top.groups) {
    const std::string path = delta::PartStorePath(platform::Sha256Hex(group.part));
    if (!platform::ReadWholeFile(InStore(root, path), &bytes) ||
        !delta::DecodeGroupPart(bytes, group, top, &index->chunks, &reason)) {
      return false;
    }
    if (partNames != nullptr) partNames->insert(path.substr(path.rfind('/') + 1));
  }
  return true;
}

bool LockStore(const std::string& webRoot, platform::FileLock* lock, std::string* error) {
  const std::string root = WithTrailingSeparator(webRoot);
  if (!CreateFolders(root, std::string(delta::kStoreFolder) + "/", error)) return false;
  const std::string lockPath = InStore(root, std::string(delta::kStoreFolder) + "/store.lock");
  switch (lock->TryAcquire(lockPath)) {
    case platform::LockOutcome::kAcquired:
      return true;
    case platform::LockOutcome::kHeldElsewhere:
      *error = "the chunk store is busy: another publish, store or gc holds " + lockPath;
      return false;
    case platform::LockOutcome::kUnavailable:
      break;
  }
  *error = "cannot lock the chunk store (" + lockPath + "): " + platform::LastSystemErrorText();
  return false;
}

bool StoreRelease(const std::string& sourceRoot, const std::string& webRoot,
                  const PatchManifest& manifest, unsigned threads,
                  std::vector<ManifestDelta>* deltas, StoreStats* stats,
                  const StoreProgress& progress, std::string* error,
                  const TemporaryNamer& temporaries) {
  const std::string source = WithTrailingSeparator(sourceRoot);
  const std::map<std::string, delta::IndexDictionary> dictionaries =
      LiveDictionaries(WithTrailingSeparator(webRoot));
  std::set<std::string> seen;
  std::size_t filesDone = 0;
  std::uint64_t bytesDone = 0;
  for (const ManifestFile& file : manifest.files) {
    if (file.size < kMinIndexedFileBytes || !seen.insert(file.path).second) continue;
    ManifestDelta delta;
    delta.path = file.path;
    const auto kept = dictionaries.find(file.path);
    if (!StoreFile(webRoot, platform::NativePath(source, file.path), file, threads,
                   kept == dictionaries.end() ? delta::IndexDictionary{} : kept->second, &delta,
                   stats, error, temporaries)) {
      return false;
    }
    deltas->push_back(std::move(delta));
    bytesDone += file.size;
    if (progress) progress(++filesDone, bytesDone);
  }
  return true;
}

}  // namespace miren::tools
