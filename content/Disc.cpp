/*
 * Presents a CD image or an extracted folder as one list of files that can be looked up and read
 * whole. Disc::Open picks the source by the path: folders are scanned, while CHD and raw images
 * set up the sector layout in DiscImage and then walk the ISO 9660 tree. File reads from an image
 * go through ReadUserData, which strips the sector framing, to ReadSectors, which uses pread or
 * the cached CHD hunk. Both routes sort entries by normalised path, and the binary searches rely
 * on that order.
 */
#include "content/Disc.h"
#include "core/ByteOrder.h"

#include "content/CdSector.h"
#include "content/Chd.h"
#include "content/CueSheet.h"
#include "content/SafePath.h"
#include "core/AtomicFile.h"
#include "core/PathText.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include <unistd.h>

namespace OV::Content {

using Core::MakeError;
using Core::Result;
using Core::Status;

namespace {

constexpr uint32_t kIsoSector = 2048;
// The root is depth 0. The limit bounds the recursion of ScanIsoDirectory on a damaged tree.
constexpr int32_t kMaxDirectoryDepth = 16;
constexpr uint32_t kMaxDirectoryBytes = 16u << 20;

std::string ToUpper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

// An ISO 9660 name may only become one path component: no separators, no control
// characters, and neither empty nor "." or ".." once the version suffix is cut.
bool IsSafeIsoName(std::string_view raw, std::string_view normalized) {
    // The raw name is scanned because normalising would hide some of these characters: it drops
    // leading slashes and everything from the first ';'. Reading the bytes as unsigned keeps those
    // from 0x80 up from looking like control characters.
    for (unsigned char c : raw)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
    return IsSafePathComponent(normalized);
}

// Value of NAME in CHD track metadata "NAME:VALUE NAME:VALUE ...", empty when absent.
std::string MetadataField(const std::string& metadata, std::string_view name) {
    // The added space lets the first field match like the others, and the space in the key ties a
    // match to the start of a name: looking for TYPE does not stop inside SUBTYPE:NONE.
    const std::string text = " " + metadata;
    const std::string key = fmt::format(" {}:", name);
    const size_t at = text.find(key);
    if (at == std::string::npos) return {};
    const size_t start = at + key.size();
    const size_t end = text.find(' ', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

// Entries and lookups both pass through here, so they meet in one spelling: "\data\file.bin;1"
// becomes "DATA/FILE.BIN". Text made only of slashes becomes empty.
std::string NormalizeDiscPath(std::string_view text) {
    std::string path = ToUpper(text);
    std::replace(path.begin(), path.end(), '\\', '/');
    const size_t first = path.find_first_not_of('/');
    path.erase(0, first == std::string::npos ? path.size() : first);
    const size_t version = path.find(';');
    if (version != std::string::npos) path.resize(version);
    return path;
}

// ---------------------------------------------------------------------------
// DiscImage

DiscImage::DiscImage() = default;

DiscImage::~DiscImage() {
    hunkBuffer.clear();
    chd.reset();
    // OpenRawImage released this descriptor from its owner, so it has to be closed by hand.
    if (fd >= 0) ::close(fd);
}

// Copies whole stored sectors, framing included, so the buffer must hold count times sectorSize
// bytes. The checks compute in 64 bits, since first + count may not fit in 32.
Status DiscImage::ReadSectors(uint32_t first, uint32_t count, std::span<uint8_t> destination) {
    if (!imageBacked) return MakeError("raw sector access requires a disc image");
    if (destination.size() < uint64_t{count} * sectorSize) return MakeError("output buffer too small");
    if (uint64_t{first} + count > sectorCount) return MakeError(fmt::format("sector {}+{} beyond end of disc", first, count));
    // ReadChdSectors fills and reads the shared hunk buffer, so it must run under this lock and
    // must not take it again.
    std::lock_guard guard(lock);
    if (chd) return ReadChdSectors(first, count, destination);
    const size_t total = size_t{count} * sectorSize;
    size_t done = 0;
    while (done < total) {
        const ssize_t got = ::pread(fd, destination.data() + done, total - done,
                                    static_cast<off_t>(uint64_t{first} * sectorSize + done));
        if (got < 0 && errno == EINTR) continue;
        // End of file also counts as a failure, because the range check promised these sectors
        // exist.
        if (got <= 0) return MakeError(fmt::format("read failed at sector {}", first));
        done += static_cast<size_t>(got);
    }
    return {};
}

Status DiscImage::ReadChdSectors(uint32_t first, uint32_t count, std::span<uint8_t> destination) {
    // CHD data is read a hunk at a time, and the last hunk is kept, so consecutive sectors cost
    // one read per hunk. With 8 sectors per hunk, sector 21 is slot 5 of hunk 2.
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t sector = first + i;
        const uint32_t hunk = sector / sectorsPerHunk;
        if (hunk != cachedHunk) {
            // The cache is marked empty before the read because a failed read may leave the buffer
            // half overwritten. Otherwise a later call could take that content for the old hunk.
            cachedHunk = kNoHunk;
            Status read = chd->ReadHunk(hunk, hunkBuffer);
            if (!read) return MakeError(fmt::format("CHD read failed at sector {}: {}", sector, read.ErrorText()));
            cachedHunk = hunk;
        }
        // Frames lie kChdFrameBytes apart in the hunk, but only the first kRawSectorBytes of each
        // are copied, so the output is packed without the extra frame bytes.
        std::memcpy(destination.data() + size_t{i} * kRawSectorBytes,
                    hunkBuffer.data() + size_t{sector % sectorsPerHunk} * kChdFrameBytes, kRawSectorBytes);
    }
    return {};
}

// Delivers 2048 data bytes per sector whatever the image's layout. Sectors are read one by one
// through scratch, which fits the sector sizes set in this code, 2048 and 2352. The lock is taken
// for each sector, not for the whole run.
Status DiscImage::ReadUserData(uint32_t first, uint32_t count, std::span<uint8_t> destination) {
    if (destination.size() < uint64_t{count} * kIsoSector) return MakeError("output buffer too small");
    uint8_t scratch[2352];
    for (uint32_t i = 0; i < count; ++i) {
        Status read = ReadSectors(first + i, 1, std::span<uint8_t>(scratch, sectorSize));
        if (!read) return read;
        std::memcpy(destination.data() + size_t{i} * kIsoSector, scratch + userDataOffset, kIsoSector);
    }
    return {};
}

// ---------------------------------------------------------------------------
// Disc

Disc::~Disc() = default;

// A failure at any step returns the error and frees the half-built disc, so callers only receive
// one whose tree was fully listed.
Result<std::unique_ptr<Disc>> Disc::Open(const std::filesystem::path& path) {
    std::unique_ptr<Disc> disc(new Disc());
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        Status scanned = ScanFolder(*disc, path);
        if (!scanned) return std::move(scanned).TakeError();
        return disc;
    }
    if (!std::filesystem::exists(path, error) || error)
        return MakeError(fmt::format("disc path not found: {}", path.string()));

    const std::string extension = ToUpper(path.extension().string());
    Status opened;
    if (extension == ".CHD") {
        opened = OpenChd(*disc, path);
    } else if (extension == ".CUE") {
        Result<CueLayout> cue = ReadCueSheet(path);
        if (!cue) return std::move(cue).TakeError();
        // The sheet decides the layout, so the extension of the file it names does not matter.
        opened = OpenRawImage(*disc, cue->binPath, cue->sectorSize, cue->userDataOffset);
    } else if (extension == ".ISO") {
        opened = OpenRawImage(*disc, path, 2048, 0);
    } else {
        // Any other extension is read as raw 2352-byte sectors with data at 24, the layout of
        // MODE2/2352.
        opened = OpenRawImage(*disc, path, 2352, 24);
    }
    if (!opened) return std::move(opened).TakeError();
    return disc;
}

Status Disc::OpenRawImage(Disc& disc, const std::filesystem::path& imagePath, uint32_t sectorSize,
                          uint32_t userDataOffset) {
    DiscImage& image = disc.image_;
    uint64_t size = 0;
    Result<Core::UniqueFd> opened = Core::OpenRegularFile(imagePath, nullptr, &size);
    // The image's name may come from a cue sheet's text.
    if (!opened)
        return MakeError(fmt::format("cannot open disc image {}: {}", Core::EscapeOutsideText(imagePath.string()),
                                     opened.ErrorText()));
    if (image.fd >= 0) ::close(image.fd);
    image.fd = opened->Release();
    image.sectorSize = sectorSize;
    image.userDataOffset = userDataOffset;
    // The division drops an incomplete sector at the end: 23620 bytes at 2352 per sector count as
    // 10.
    image.sectorCount = size / sectorSize;
    image.imageBacked = true;
    return ReadIsoVolume(disc);
}

Status Disc::OpenChd(Disc& disc, const std::filesystem::path& path) {
    DiscImage& image = disc.image_;
    Result<std::unique_ptr<ChdFile>> opened = ChdFile::Open(path);
    if (!opened) return MakeError(fmt::format("cannot open CHD {}: {}", path.string(), opened.ErrorText()));
    image.chd = std::move(opened.Value());
    image.cachedHunk = kNoHunk;
    const ChdHeader& header = image.chd->Header();

    std::optional<std::string> track0 = image.chd->TrackMetadata(0);
    // The hunk size is tested for zero before the remainder is taken. It must be a whole number of
    // frames, or the slot arithmetic in ReadChdSectors would not hold.
    if (header.unitBytes != kChdFrameBytes || header.hunkBytes == 0 || header.hunkBytes % kChdFrameBytes != 0 ||
        !track0)
        return MakeError(fmt::format("{} is not a CD image", path.string()));
    if (image.chd->TrackMetadata(1))
        return MakeError(fmt::format("{} has more than one track; one is supported", path.string()));

    const std::string type = MetadataField(*track0, "TYPE");
    if (type != "MODE2_RAW" && type != "MODE1_RAW")
        return MakeError(fmt::format("{}: unsupported CHD track type '{}'", path.string(), Core::EscapeOutsideText(type)));
    const std::string pregap = MetadataField(*track0, "PREGAP");
    // A missing PREGAP field is accepted like an explicit 0.
    if (!pregap.empty() && pregap != "0") return MakeError(fmt::format("{}: CHD gaps are not supported", path.string()));

    const std::string framesText = MetadataField(*track0, "FRAMES");
    uint64_t frames = 0;
    // Any number of 19 digits fits in 64 bits, so an accepted length cannot have wrapped. Longer
    // text may wrap in the loop but is already marked invalid.
    bool valid = !framesText.empty() && framesText.size() <= 19;
    for (char c : framesText) {
        if (c < '0' || c > '9') valid = false;
        else frames = frames * 10 + static_cast<uint64_t>(c - '0');
    }
    // The track may not claim more frames than the CHD holds, since sectorCount is the bound that
    // later reads are checked against.
    if (!valid || frames == 0 || frames > header.logicalBytes / kChdFrameBytes)
        return MakeError(fmt::format("{}: invalid CHD track length '{}'", path.string(), Core::EscapeOutsideText(framesText)));

    image.sectorSize = 2352;
    image.userDataOffset = type == "MODE2_RAW" ? 24 : 16;
    image.sectorCount = frames;
    image.sectorsPerHunk = header.hunkBytes / kChdFrameBytes;
    // The buffer must have its full hunk size before ReadIsoVolume below, which issues the first
    // sector reads.
    image.hunkBuffer.assign(header.hunkBytes, 0);
    image.imageBacked = true;
    return ReadIsoVolume(disc);
}

Status Disc::ReadIsoVolume(Disc& disc) {
    uint8_t descriptor[kIsoSector];
    Status read = disc.image_.ReadUserData(16, 1, descriptor);
    if (!read) return read;
    // ISO 9660 places its volume descriptors from sector 16. Type 1 with the mark CD001 is the
    // primary one, and no later sector is tried.
    if (descriptor[0] != 1 || std::memcmp(descriptor + 1, "CD001", 5) != 0)
        return MakeError("no ISO9660 primary volume descriptor at sector 16");
    // The label is a fixed 32-byte field, so its padding is cut. An all-blank field gives an empty
    // label.
    std::string label(reinterpret_cast<const char*>(descriptor + 40), 32);
    while (!label.empty() && (label.back() == ' ' || label.back() == '\0')) label.pop_back();
    disc.label_ = label;
    const uint8_t* root = descriptor + 156;
    // The root's directory record is embedded in the descriptor and is 34 bytes long. Its extent
    // and size, at offsets 2 and 10, start the walk.
    if (root[0] < 34) return MakeError("truncated ISO9660 root directory record");
    // The walk only appends, so both lists must start empty.
    disc.entries_.clear();
    disc.scannedDirectories_.clear();
    Status scanned = ScanIsoDirectory(disc, Core::ReadU32(root + 2), Core::ReadU32(root + 10), "", 0);
    if (!scanned) return scanned;
    std::sort(disc.entries_.begin(), disc.entries_.end(),
              [](const DiscEntry& a, const DiscEntry& b) { return a.path < b.path; });
    return {};
}

// Lists one directory and descends into each subdirectory as it meets it. prefix is empty for the
// root and otherwise ends in '/', so a full path is prefix plus name. Any error ends the whole
// walk.
Status ScanIsoDirectory(Disc& disc, uint32_t extent, uint32_t size, const std::string& prefix, int32_t depth) {
    if (depth > kMaxDirectoryDepth) return MakeError("ISO9660 directory nesting exceeds the limit");
    DiscImage& image = disc.image_;
    // Rounded up to whole sectors: 2049 bytes need 2. The buffer below is thus at least size bytes
    // long, and every offset below size lies inside it.
    const uint32_t sectors = static_cast<uint32_t>((uint64_t{size} + kIsoSector - 1) / kIsoSector);
    if (uint64_t{extent} + sectors > image.sectorCount)
        return MakeError("ISO9660 directory extends beyond the disc image");
    // Real directories span a few sectors; a damaged size must not size the buffer.
    if (size > kMaxDirectoryBytes)
        return MakeError(fmt::format("ISO9660 directory '{}' is too large ({} bytes)",
                                     prefix.empty() ? std::string("/") : Core::EscapeOutsideText(prefix), size));
    // Each directory of a well-formed tree is listed exactly once; a second visit
    // means a record points back at an ancestor or into another branch.
    if (std::find(disc.scannedDirectories_.begin(), disc.scannedDirectories_.end(), extent) !=
        disc.scannedDirectories_.end())
        return MakeError(fmt::format("ISO9660 directory '{}' points back into the directory tree",
                                     prefix.empty() ? std::string("/") : Core::EscapeOutsideText(prefix)));
    disc.scannedDirectories_.push_back(extent);

    std::vector<uint8_t> buffer(size_t{sectors} * kIsoSector);
    Status read = image.ReadUserData(extent, sectors, buffer);
    if (!read) return read;

    uint32_t offset = 0;
    while (offset < size) {
        const uint32_t length = buffer[offset];
        if (length == 0) {
            // Records do not cross sectors, so a zero length means the rest of this sector is
            // padding. From offset 2010 the scan moves on to 2048.
            offset = (offset / kIsoSector + 1) * kIsoSector;
            continue;
        }
        const uint32_t leftInSector = kIsoSector - offset % kIsoSector;
        // These tests come before any field is read. At least 34 bytes guarantees the fixed part
        // of the record, and the other two keep it inside both the directory and its sector.
        if (length < 34 || length > size - offset || length > leftInSector)
            return MakeError("truncated or cross-sector ISO9660 directory record");
        const uint8_t* record = buffer.data() + offset;
        const uint32_t nameLength = record[32];
        // The name starts at byte 33, so it needs that many bytes before it.
        if (nameLength == 0 || length < nameLength + 33)
            return MakeError("ISO9660 file name extends beyond its directory record");
        const std::string_view name(reinterpret_cast<const char*>(record + 33), nameLength);
        // The one-byte names 0 and 1 stand for the directory itself and its parent. Following them
        // would trip the revisit check above.
        if (nameLength == 1 && (name[0] == '\0' || name[0] == '\1')) {
            offset += length;
            continue;
        }
        const std::string component = NormalizeDiscPath(name);
        if (!IsSafeIsoName(name, component))
            return MakeError(fmt::format("unsafe ISO9660 file name '{}' in directory '{}'", Core::EscapeOutsideText(name),
                                         prefix.empty() ? std::string("/") : Core::EscapeOutsideText(prefix)));
        DiscEntry entry;
        entry.path = prefix + component;
        entry.sector = Core::ReadU32(record + 2);
        entry.size = Core::ReadU32(record + 10);
        entry.directory = (record[25] & 2) != 0;
        // A pad byte follows a name of even length, so the system use area starts at an even
        // offset. A 10-byte name puts it at 33 + 10 + 1 = 44, and an 11-byte name at 33 + 11 = 44.
        const uint32_t systemUse = 33 + nameLength + ((nameLength % 2 == 0) ? 1 : 0);
        // The 14-byte CD-ROM XA attribute block is recognised by its letters XA. Either of two
        // attribute bits then marks the entry as a stream. Without the block, stream keeps its
        // default.
        if (length >= systemUse + 14 && record[systemUse + 6] == 'X' && record[systemUse + 7] == 'A')
            entry.stream = (record[systemUse + 4] & 0x60) != 0;
        disc.entries_.push_back(entry);
        if (entry.directory) {
            // The call adds to entries_ and may move its storage, which is why the local copy of
            // entry is used here.
            Status nested = ScanIsoDirectory(disc, entry.sector, entry.size, entry.path + "/", depth + 1);
            if (!nested) return nested;
        }
        offset += length;
    }
    return {};
}

Status Disc::ScanFolder(Disc& disc, const std::filesystem::path& folder) {
    disc.image_.folder = folder;
    std::filesystem::path named = folder;
    // A path with a trailing slash has an empty last component, so "game/" takes its label from
    // the parent path, "game".
    if (named.filename().empty()) named = named.parent_path();
    disc.label_ = named.filename().string();
    std::error_code error;
    std::filesystem::recursive_directory_iterator it(folder, error);
    if (error) return MakeError(fmt::format("cannot scan {}: {}", folder.string(), error.message()));
    // A failed increment sets the iterator to the end, so the loop can stop without reaching its
    // own check. The test after the loop catches that case.
    for (const std::filesystem::recursive_directory_iterator end; it != end; it.increment(error)) {
        if (error) break;
        const std::filesystem::directory_entry& item = *it;
        const std::filesystem::path relative = item.path().lexically_relative(folder);
        DiscEntry entry;
        entry.path = NormalizeDiscPath(relative.generic_string());
        entry.directory = item.is_directory(error);
        if (error) break;
        if (!entry.directory) {
            const uintmax_t size = item.file_size(error);
            if (error) break;
            // Entry sizes are 32 bits wide, so a larger file fails the scan instead of being cut.
            if (size > UINT32_MAX)
                return MakeError(fmt::format("cannot scan {}: {} is larger than 4 GiB", folder.string(),
                                             relative.generic_string()));
            entry.size = static_cast<uint32_t>(size);
            // The upper-cased path serves lookups, while the relative path keeps the spelling on
            // disk, which a case-sensitive file system needs for opening.
            disc.folderFiles_.emplace_back(entry.path, relative);
        }
        const std::string extension = ToUpper(relative.extension().string());
        // The scan reads no file content, so the extension stands in for the XA attributes used on
        // images.
        entry.stream = extension == ".XA" || extension == ".STR";
        disc.entries_.push_back(std::move(entry));
    }
    if (error) return MakeError(fmt::format("cannot scan {}: {}", folder.string(), error.message()));
    std::sort(disc.entries_.begin(), disc.entries_.end(),
              [](const DiscEntry& a, const DiscEntry& b) { return a.path < b.path; });
    std::sort(disc.folderFiles_.begin(), disc.folderFiles_.end());
    return {};
}

std::optional<DiscEntry> Disc::FindEntry(std::string_view path) const {
    // Callers may pass any case, backslashes or a version suffix. The result is a copy, or nullopt
    // when the path is absent.
    const std::string key = NormalizeDiscPath(path);
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [](const DiscEntry& entry, const std::string& k) { return entry.path < k; });
    if (it != entries_.end() && it->path == key) return *it;
    return std::nullopt;
}

Result<std::vector<uint8_t>> Disc::ReadFile(const DiscEntry& entry) {
    if (entry.directory) return MakeError(fmt::format("{} is a directory", entry.path));
    if (!image_.imageBacked) {
        // Searches the list sorted by ScanFolder to get back from the normalised path to the name
        // on disk.
        auto it = std::lower_bound(folderFiles_.begin(), folderFiles_.end(), entry.path,
                                   [](const auto& file, const std::string& k) { return file.first < k; });
        if (it == folderFiles_.end() || it->first != entry.path)
            return MakeError(fmt::format("cannot open {}", entry.path));
        // The scan bounded every file to 4 GiB; one that grew since is read up to its scanned size.
        const Core::ReadFileResult read = Core::ReadRegularFile(image_.folder / it->second, UINT32_MAX);
        if (read.outcome != Core::ReadFileOutcome::Ok)
            return MakeError(fmt::format("cannot open {}: {}", entry.path,
                                         read.error.empty() ? "it is larger than 4 GiB" : read.error));
        if (read.bytes.size() < entry.size) return MakeError(fmt::format("truncated file: {}", entry.path));
        return std::vector<uint8_t>(read.bytes.begin(), read.bytes.begin() + entry.size);
    }
    // Images are read in whole sectors and trimmed afterwards: 3000 bytes take 2 sectors, or 4096
    // bytes, and the final resize drops the last 1096.
    const uint32_t sectors = static_cast<uint32_t>((uint64_t{entry.size} + kIsoSector - 1) / kIsoSector);
    // The extent is checked before the buffer is allocated, so a damaged size cannot ask for more
    // memory than the image has data.
    if (uint64_t{entry.sector} + sectors > image_.sectorCount)
        return MakeError(fmt::format("file extends beyond disc: {}", entry.path));
    std::vector<uint8_t> bytes(size_t{sectors} * kIsoSector);
    Status read = image_.ReadUserData(entry.sector, sectors, bytes);
    if (!read) return std::move(read).TakeError();
    bytes.resize(entry.size);
    return bytes;
}

Result<std::vector<uint8_t>> Disc::ReadFileByPath(std::string_view path) {
    // A directory is found here too and then refused by ReadFile, so its message differs from that
    // of an absent path.
    std::optional<DiscEntry> entry = FindEntry(path);
    if (!entry) return MakeError(fmt::format("file not on disc: {}", path));
    return ReadFile(*entry);
}

}  // namespace OV::Content
