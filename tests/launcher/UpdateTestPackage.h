#pragma once
// Update packages built by the tests: zip archives written with libarchive, with a
// release.json that lists the given files and their digests.

#include <archive.h>
#include <archive_entry.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace OV::Test {

struct ZipEntry {
    // A device entry is written as a file whose central-directory mode is then rewritten,
    // since no zip writer makes one on purpose.
    enum class Kind { File, Folder, Symlink, CharDevice };
    std::string name;
    std::string data;  // file bytes, or the link's target
    Kind kind = Kind::File;
    int perm = 0644;
};

inline std::string Sha256Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned i = 0; i < length; ++i) {
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 15];
    }
    return text;
}

inline void WriteZip(const std::filesystem::path& file, const std::vector<ZipEntry>& entries) {
    archive* writer = archive_write_new();
    if (archive_write_set_format_zip(writer) != ARCHIVE_OK || archive_write_open_filename(writer, file.c_str()) != ARCHIVE_OK)
        throw std::runtime_error("cannot create test zip");
    for (const ZipEntry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.c_str());
        archive_entry_set_perm(entry, static_cast<mode_t>(e.perm));
        switch (e.kind) {
            case ZipEntry::Kind::File:
                archive_entry_set_filetype(entry, AE_IFREG);
                archive_entry_set_size(entry, static_cast<la_int64_t>(e.data.size()));
                break;
            case ZipEntry::Kind::Folder: archive_entry_set_filetype(entry, AE_IFDIR); break;
            case ZipEntry::Kind::Symlink:
                archive_entry_set_filetype(entry, AE_IFLNK);
                archive_entry_set_symlink(entry, e.data.c_str());
                break;
            case ZipEntry::Kind::CharDevice: archive_entry_set_filetype(entry, AE_IFREG); break;
        }
        if (archive_write_header(writer, entry) != ARCHIVE_OK) throw std::runtime_error("cannot write test zip entry");
        if (e.kind == ZipEntry::Kind::File && !e.data.empty())
            archive_write_data(writer, e.data.data(), e.data.size());
        archive_entry_free(entry);
    }
    archive_write_close(writer);
    archive_write_free(writer);

    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    bool patched = false;
    for (const ZipEntry& e : entries) {
        if (e.kind != ZipEntry::Kind::CharDevice) continue;
        const uint32_t mode = 0020644u;
        // Central directory header: name length at 28, external attributes at 38, name at 46;
        // the upper 16 bits of the attributes are the Unix mode.
        for (size_t at = bytes.find("PK\1\2"); at != std::string::npos; at = bytes.find("PK\1\2", at + 4)) {
            const size_t nameLength = static_cast<uint8_t>(bytes[at + 28]) | static_cast<uint8_t>(bytes[at + 29]) << 8;
            if (bytes.compare(at + 46, nameLength, e.name) != 0 || nameLength != e.name.size()) continue;
            const uint32_t attributes = mode << 16;
            for (int i = 0; i < 4; ++i) bytes[at + 38 + i] = static_cast<char>((attributes >> (8 * i)) & 0xFF);
            bytes[at + 5] = 3;  // made by: Unix
            patched = true;
        }
    }
    if (patched) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
}

// release.json naming version and listing every file of listed with its digest.
inline std::string ManifestFor(const std::string& version, const std::map<std::string, std::string>& listed) {
    nlohmann::json files = nlohmann::json::array();
    for (const auto& [path, bytes] : listed) files.push_back({{"path", path}, {"sha256", Sha256Hex(bytes)}});
    return nlohmann::json{{"version", version}, {"files", files}}.dump(2);
}

// The programs every package needs; the launcher is a script that passes its self-check.
inline std::map<std::string, std::string> PackageFiles(const std::string& launcherScript = "#!/bin/sh\n"
                                                                                         "[ \"$1\" = --self-check ]\n") {
    return {{"OV.Launcher", launcherScript}, {"OV.Desktop", "desktop program"}, {"OV.Extract", "extract program"}};
}

// A package: release.json, every listed file (programs executable), then the extras.
inline void WritePackage(const std::filesystem::path& zip, const std::string& version,
                         const std::map<std::string, std::string>& listed, std::vector<ZipEntry> extras = {}) {
    std::vector<ZipEntry> entries{{"release.json", ManifestFor(version, listed)}};
    for (const auto& [path, bytes] : listed)
        entries.push_back({path, bytes, ZipEntry::Kind::File, path.rfind("OV.", 0) == 0 ? 0755 : 0644});
    for (ZipEntry& extra : extras) entries.push_back(std::move(extra));
    WriteZip(zip, entries);
}

}  // namespace OV::Test
