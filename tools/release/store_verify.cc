#include "tools/release/store_verify.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "patch/delta/chunk_fetcher.h"
#include "patch/delta/chunk_index.h"
#include "patch/delta/chunk_pipeline.h"
#include "patch/delta/dictionary_fetch.h"
#include "patch/delta/store_layout.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tools/release/native_folder.h"
#include "tools/release/parallel_work.h"

namespace miren::tools {
namespace {

// Store objects read from a web root on disk, as a client would fetch them.
class FolderFetcher final : public delta::ChunkFetcher {
 public:
  explicit FolderFetcher(std::string root) : root_(WithTrailingSeparator(std::move(root))) {}
  bool Fetch(std::string_view storePath, std::uint64_t limit, std::string* body,
             std::string* error) override {
    const std::string path = platform::NativePath(root_, delta::StorePathForNative(storePath));
    platform::FileAttributes attributes;
    if (!platform::GetFileAttributes(path, &attributes) || attributes.isFolder) {
      *error = "missing";
      return false;
    }
    if (attributes.size > limit) {
      *error = "larger than its index says";
      return false;
    }
    if (!platform::ReadWholeFile(path, body)) {
      *error = "cannot be read";
      return false;
    }
    return true;
  }

 private:
  std::string root_;
};

delta::ChunkFetcherFactory FetcherFor(const std::string& target, bool overHttp) {
  if (overHttp) return [target] { return delta::OpenHttpChunkFetcher(target); };
  return [target]() -> std::unique_ptr<delta::ChunkFetcher> {
    return std::make_unique<FolderFetcher>(target);
  };
}

VerifyFinding Finding(FindingKind kind, std::string path, std::string detail) {
  VerifyFinding finding;
  finding.kind = kind;
  finding.path = std::move(path);
  finding.detail = std::move(detail);
  return finding;
}

FindingKind KindOf(const std::string& error) {
  return error == "missing" || error.find("HTTP 404") != std::string::npos
             ? FindingKind::kMissing
             : FindingKind::kWrongDigest;
}

// The whole chunk list of one index, or a finding.
bool ReadIndex(delta::ChunkFetcher& fetcher, const ManifestDelta& line, delta::ChunkIndex* index,
               std::vector<VerifyFinding>* findings) {
  const std::string path = delta::IndexStorePath(line.indexSha256);
  std::string bytes;
  std::string error;
  delta::TopIndex top;
  platform::Sha256Digest digest;
  if (!fetcher.Fetch(path, line.indexSize, &bytes, &error)) {
    findings->push_back(Finding(KindOf(error), path, error + " (index of " + line.path + ")"));
    return false;
  }
  if (bytes.size() != line.indexSize ||
      !platform::ComputeSha256(bytes.data(), bytes.size(), &digest) ||
      platform::Sha256Hex(digest) != line.indexSha256 ||
      !delta::DecodeTopIndex(bytes, &top, &error)) {
    findings->push_back(Finding(FindingKind::kWrongDigest, path,
                                "not the index the manifest names for " + line.path));
    return false;
  }
  index->params = top.params;
  index->dictionary = top.dictionary;
  index->fileSize = top.fileSize;
  for (const delta::ChunkGroup& group : top.groups) {
    const std::string part = delta::PartStorePath(platform::Sha256Hex(group.part));
    if (!fetcher.Fetch(part, std::uint64_t{group.count} * delta::kPartEntryBytes, &bytes, &error) ||
        !delta::DecodeGroupPart(bytes, group, top, &index->chunks, &error)) {
      findings->push_back(Finding(KindOf(error), part, error + " (part of " + line.path + ")"));
      return false;
    }
  }
  return true;
}

using Dictionaries = std::map<std::string, std::unique_ptr<platform::ZstdDecoderDictionary>>;

// The index's dictionary, fetched and checked once for all the indexes
// naming it; null with a finding when it is missing or wrong.
const platform::ZstdDecoderDictionary* DictionaryOf(delta::ChunkFetcher& fetcher,
                                                    const delta::ChunkIndex& index,
                                                    Dictionaries* dictionaries,
                                                    std::vector<VerifyFinding>* findings) {
  if (!index.dictionary.present()) return nullptr;
  const std::string hex = platform::Sha256Hex(index.dictionary.sha256);
  if (auto known = dictionaries->find(hex); known != dictionaries->end()) {
    return known->second.get();
  }
  std::unique_ptr<platform::ZstdDecoderDictionary>& loaded = (*dictionaries)[hex];
  std::string error;
  if (!delta::FetchDictionary(fetcher, index.dictionary, nullptr, &loaded, &error)) {
    findings->push_back(Finding(KindOf(error), delta::DictionaryStorePath(hex), error));
  }
  return loaded.get();
}

}  // namespace

StoreVerifyResult VerifyStore(const std::string& target, bool overHttp,
                              const PatchManifest& manifest, unsigned threads) {
  StoreVerifyResult result;
  const delta::ChunkFetcherFactory makeFetcher = FetcherFor(target, overHttp);
  std::unique_ptr<delta::ChunkFetcher> fetcher = makeFetcher();
  if (!fetcher) {
    result.findings.push_back(Finding(FindingKind::kUnreadable, delta::kStoreFolder, "no HTTP"));
    return result;
  }
  // By store path, with the dictionary its frame needs.
  std::map<std::string, std::pair<delta::ChunkEntry, const platform::ZstdDecoderDictionary*>>
      chunks;
  Dictionaries dictionaries;
  for (const ManifestDelta& line : manifest.deltas) {
    delta::ChunkIndex index;
    ++result.indexes;
    if (!ReadIndex(*fetcher, line, &index, &result.findings)) continue;
    const platform::ZstdDecoderDictionary* dictionary =
        DictionaryOf(*fetcher, index, &dictionaries, &result.findings);
    for (const delta::ChunkEntry& chunk : index.chunks) {
      chunks.emplace(delta::ChunkStorePath(chunk, index.dictionary),
                     std::make_pair(chunk, chunk.withDictionary ? dictionary : nullptr));
    }
  }
  std::vector<const decltype(chunks)::value_type*> list;
  for (const auto& entry : chunks) list.push_back(&entry);
  result.chunks = list.size();
  std::mutex lock;
  RunJobs(
      list.size(), threads,
      [&]() -> Job {
        std::shared_ptr<delta::ChunkFetcher> own = makeFetcher();
        return [&, own](std::size_t k) {
          const auto& [path, entry] = *list[k];
          const auto& [chunk, dictionary] = entry;
          std::string stored;
          std::string content;
          std::string error;
          const std::uint64_t size = chunk.compressed() ? chunk.storedSize : chunk.size;
          if (!own || !own->Fetch(path, size, &stored, &error) ||
              !delta::UnpackChunk(chunk, stored, dictionary, &content, &error)) {
            std::lock_guard<std::mutex> guard(lock);
            result.findings.push_back(Finding(KindOf(error), path, error));
          }
          return true;
        };
      },
      nullptr);
  std::sort(result.findings.begin(), result.findings.end(),
            [](const VerifyFinding& a, const VerifyFinding& b) { return a.path < b.path; });
  return result;
}

}  // namespace miren::tools
