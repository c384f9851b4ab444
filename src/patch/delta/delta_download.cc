/*
 * Builds the new file in the ".part" from an index's chunks, strictly front to back.
 * DownloadWithIndex fetches the top index, cuts the local file with that index's parameters,
 * resolves the groups to a full chunk list and hands it all to a DeltaWriter. Its Run keeps the
 * prefix that still matches, plans which chunks to fetch, then produces each remaining chunk from
 * the part, the local file or the pipeline. The plan and Produce make the same lookups, which
 * keeps the pipeline's numbering right.
 */
#include "patch/delta/delta_download.h"

#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "patch/delta/chunk_index.h"
#include "patch/delta/chunk_pipeline.h"
#include "patch/delta/dictionary_fetch.h"
#include "patch/delta/file_cutter.h"
#include "patch/delta/index_resolver.h"
#include "patch/delta/md5_behind.h"
#include "patch/delta/store_layout.h"
#include "platform/file_digest.h"
#include "platform/file_stream.h"
#include "platform/files.h"
#include "platform/fresh_file.h"

namespace miren::delta {
namespace {

// A chunk's digest and where a file holds it.
using ChunkOffsets = std::unordered_map<platform::Sha256Digest, std::uint64_t, DigestHash>;
using DigestSet = std::unordered_set<platform::Sha256Digest, DigestHash>;

void Add(std::atomic<std::uint64_t>* counter, std::uint64_t bytes) {
  if (counter != nullptr) counter->fetch_add(bytes);
}

bool FetchTopIndex(ChunkFetcher& fetcher, const DeltaFileJob& job, TopIndex* index,
                   std::string* error) {
  if (job.indexSize > kMaxIndexBytes) {
    *error = "bad chunk index: too large";
    return false;
  }
  std::string body;
  if (!FetchNamedObject(fetcher, IndexStorePath(job.indexSha256), job.indexSize, job.indexSha256,
                        job.fetchedBytes, &body, error,
                        "bad chunk index: not the one the manifest names")) {
    return false;
  }
  if (!DecodeTopIndex(body, index, error)) return false;
  // Refused here, before the local file is cut, since Run would only find the wrong length after
  // writing everything.
  if (index->fileSize != job.size) {
    *error = "bad chunk index: describes a file of another size";
    return false;
  }
  return true;
}

// Opens the ".part" for reading and writing, creating it (as a new file of
// our own) when there is none.
bool OpenPart(const std::string& path, platform::FileStream* part) {
  if (part->Open(path, platform::FileStream::Mode::kUpdate)) return true;
  std::unique_ptr<platform::FreshFile> fresh = platform::CreateFreshFile(path);
  return fresh && fresh->Close() && part->Open(path, platform::FileStream::Mode::kUpdate);
}

// What one delta download goes through, in file order.
class DeltaWriter {
 public:
  DeltaWriter(const DeltaFileJob& job, const ChunkIndex& index,
              const std::vector<LocalChunk>& local)
      : job_(job), index_(index), cut_(local) {}

  DeltaOutcome Run(ChunkFetcher& fetcher, const ChunkFetcherFactory& helpers, std::string* error) {
    if (!OpenPart(job_.part, &part_)) return Fallback("cannot write " + job_.part, error);
    const std::size_t first = KeepPrefix();
    // KeepPrefix may have read past the last good chunk, so the tail is cut off and the position
    // moved back to offset_. With chunks of 100, 50 and 80 bytes and a part of 170, the third read
    // gets only 20 bytes, so two chunks stay and the part shrinks to 150.
    if (!part_.Truncate(offset_) || !part_.Seek(offset_)) {
      return Fallback("cannot write " + job_.part, error);
    }
    Add(job_.reusedBytes, offset_);
    if (job_.produced) job_.produced(offset_);
    if (Stopped()) return DeltaOutcome::kStopped;

    FindLocalChunks(first);
    if (Stopped()) return DeltaOutcome::kStopped;
    std::vector<std::size_t> missing;
    DigestSet planned;
    bool needsDictionary = false;
    for (std::size_t i = first; i < index_.chunks.size(); ++i) {
      const platform::Sha256Digest& digest = index_.chunks[i].sha256;
      // A digest is planned once, however often it recurs; later copies are read back from the
      // part. With remaining chunks A B A C, none of them local, missing becomes 0, 1, 3, and the
      // third chunk finds A in written_ without a Take.
      if (!written_.contains(digest) && !local_.contains(digest) && planned.insert(digest).second) {
        // Such a chunk came from a group matched against the local cut, so no fetched part gave a
        // stored size for it. It ends up here when the local file could not be opened again and
        // local_ was cleared.
        if (index_.chunks[i].storedSize == kUnknownStoredSize) {
          return Fallback("the file in place lost a chunk it had", error);
        }
        needsDictionary = needsDictionary || index_.chunks[i].withDictionary;
        missing.push_back(i);
      }
    }
    // Fetched only when a chunk to fetch needs it: an update's new chunks
    // rarely do.
    std::unique_ptr<platform::ZstdDecoderDictionary> dictionary;
    std::string failure;
    if (needsDictionary &&
        !FetchDictionary(fetcher, index_.dictionary, job_.fetchedBytes, &dictionary, &failure)) {
      return Fallback(failure, error);
    }
    // Declared after dictionary, so it is destroyed first and the raw pointer it gets stays valid
    // throughout; the pointer is null when no missing chunk needs a dictionary.
    ChunkPipeline pipeline(index_, std::move(missing), fetcher, helpers, job_.fetchThreads,
                           job_.stop, job_.fetchedBytes, dictionary.get());
    std::size_t nextMissing = 0;
    std::string content;
    for (std::size_t i = first; i < index_.chunks.size(); ++i) {
      const ChunkEntry& chunk = index_.chunks[i];
      if (!Produce(chunk, pipeline, &nextMissing, &content, &failure)) {
        // Asked before falling back, so a failure that comes with a stop does not send the caller
        // to a whole-file download.
        if (Stopped()) return DeltaOutcome::kStopped;
        return Fallback(failure, error);
      }
      if (!part_.Write(content.data(), content.size())) {
        return Fallback("disk full? " + job_.part, error);
      }
      md5_.Add(&content);
      written_.emplace(chunk.sha256, offset_);
      offset_ += chunk.size;
      if (job_.produced) job_.produced(offset_);
      if (Stopped()) return DeltaOutcome::kStopped;
    }
    if (!part_.Close()) return Fallback("disk full? " + job_.part, error);
    // The part is deleted because KeepPrefix goes by the index's digests: a part that matches them
    // all but not the MD5 would be kept whole next time and fail here again.
    if (offset_ != job_.size || md5_.Finish() != job_.md5) {
      platform::DeleteFile(job_.part);
      return Fallback("checksum mismatch after delta download", error);
    }
    return DeltaOutcome::kComplete;
  }

 private:
  bool Stopped() const { return job_.stop && job_.stop(); }

  DeltaOutcome Fallback(std::string reason, std::string* error) {
    *error = std::move(reason);
    return DeltaOutcome::kFallback;
  }

  // The chunks an interrupted run already wrote: the longest run of the
  // index's chunks, from the first, that the ".part" holds. Returns the
  // first chunk still to write.
  std::size_t KeepPrefix() {
    std::string bytes;
    std::size_t i = 0;
    for (; i < index_.chunks.size(); ++i) {
      const ChunkEntry& chunk = index_.chunks[i];
      bytes.resize(chunk.size);
      platform::Sha256Digest digest;
      if (part_.Read(bytes.data(), chunk.size) != chunk.size ||
          !platform::ComputeSha256(bytes.data(), chunk.size, &digest) || digest != chunk.sha256) {
        break;
      }
      // The MD5 covers the whole file, so kept chunks go through it too, in order.
      md5_.Add(&bytes);
      written_.emplace(chunk.sha256, offset_);
      offset_ += chunk.size;
    }
    return i;
  }

  // Where the file in place holds the chunks still to write.
  void FindLocalChunks(std::size_t first) {
    DigestSet wanted;
    for (std::size_t i = first; i < index_.chunks.size(); ++i) {
      if (!written_.contains(index_.chunks[i].sha256)) wanted.insert(index_.chunks[i].sha256);
    }
    for (const LocalChunk& chunk : cut_) {
      if (wanted.contains(chunk.sha256)) local_.emplace(chunk.sha256, chunk.offset);
    }
    // Failing to open is not an error yet: with local_ empty, Run plans these chunks as missing.
    if (!local_.empty() && !source_.Open(job_.target, platform::FileStream::Mode::kRead)) {
      local_.clear();
    }
  }

  // The bytes of `chunk`: from the ".part" when written before, from the
  // file in place, or fetched.
  bool Produce(const ChunkEntry& chunk, ChunkPipeline& pipeline, std::size_t* nextMissing,
               std::string* content, std::string* error) {
    if (auto it = written_.find(chunk.sha256); it != written_.end()) {
      content->resize(chunk.size);
      // part_ has one position for reading and writing. Without the last seek, the next Write
      // would land right after the old copy instead of at offset_.
      const bool read = part_.Seek(it->second) &&
                        part_.Read(content->data(), chunk.size) == chunk.size &&
                        part_.Seek(offset_);
      if (!read) *error = "cannot read " + job_.part;
      if (read) Add(job_.reusedBytes, chunk.size);
      return read;
    }
    if (auto it = local_.find(chunk.sha256); it != local_.end()) {
      content->resize(chunk.size);
      // Not hashed again: a file that changed since it was cut fails the MD5.
      if (source_.Seek(it->second) && source_.Read(content->data(), chunk.size) == chunk.size) {
        Add(job_.reusedBytes, chunk.size);
        return true;
      }
      *error = "cannot read " + job_.target;
      return false;
    }
    // Run lists the missing chunks in file order, so counting the calls is enough to name the
    // right one.
    return pipeline.Take((*nextMissing)++, content, error);
  }

  // Held by reference, so the job, the index and the local cut must outlive the writer.
  const DeltaFileJob& job_;
  const ChunkIndex& index_;
  const std::vector<LocalChunk>& cut_;  // the file in place, cut
  platform::FileStream part_;
  platform::FileStream source_;
  Md5Behind md5_;
  ChunkOffsets written_;  // chunks in the ".part", at their offsets
  ChunkOffsets local_;    // chunks the file in place holds
  std::uint64_t offset_ = 0;
};

}  // namespace

DeltaOutcome DownloadWithIndex(ChunkFetcher& fetcher, const ChunkFetcherFactory& helpers,
                               const DeltaFileJob& job, std::string* error) {
  TopIndex top;
  if (!FetchTopIndex(fetcher, job, &top, error)) return DeltaOutcome::kFallback;
  const std::vector<LocalChunk> local =
      CutLocalFile(job.target, top.params, job.stop, CutPlan{job.cutThreads});
  // A stopped cut returns only some of the chunks, which would make ResolveIndex fetch parts it
  // could have matched. ResolveIndex takes no stop itself, so it is asked before and after.
  if (job.stop && job.stop()) return DeltaOutcome::kStopped;
  ChunkIndex index;
  if (!ResolveIndex(top, local, fetcher, helpers, job.fetchThreads, job.fetchedBytes, &index,
                    error)) {
    return DeltaOutcome::kFallback;
  }
  if (job.stop && job.stop()) return DeltaOutcome::kStopped;
  DeltaWriter writer(job, index, local);
  return writer.Run(fetcher, helpers, error);
}

}  // namespace miren::delta
