#include "system/library.h"

#include <nettle/sha2.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

namespace vantrel {

namespace fs = std::filesystem;

namespace {

constexpr size_t kDigestHex = 2 * SHA256_DIGEST_SIZE;

std::string hex_digest(sha256_ctx& ctx) {
  uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&ctx, sizeof digest, digest);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s;
  for (const uint8_t b : digest) {
    s.push_back(kHex[b >> 4]);
    s.push_back(kHex[b & 15]);
  }
  return s;
}

std::string sha256_of(std::span<const uint8_t> data) {
  sha256_ctx ctx;
  sha256_init(&ctx);
  sha256_update(&ctx, data.size(), data.data());
  return hex_digest(ctx);
}

std::optional<std::string> sha256_of_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  sha256_ctx ctx;
  sha256_init(&ctx);
  char buf[1 << 16];
  while (in.read(buf, sizeof buf) || in.gcount() > 0)
    sha256_update(&ctx, static_cast<size_t>(in.gcount()), reinterpret_cast<const uint8_t*>(buf));
  if (in.bad()) return std::nullopt;
  return hex_digest(ctx);
}

// What the manifest knows of one name: the file this last wrote there, and the shipped version
// that was not installed over the user's file (the user has been told of it).
struct Entry {
  std::string wrote;
  uintmax_t size = 0;
  std::string declined;
  bool operator==(const Entry&) const = default;
};
using Manifest = std::map<std::string, Entry>;

// One line per fact: "wrote SHA256 SIZE NAME" and "declined SHA256 NAME". Lines it does not
// understand are ignored, so a damaged manifest only makes files look like the user's.
Manifest read_manifest(const fs::path& path) {
  Manifest m;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string kind, digest, name;
    uintmax_t size = 0;
    words >> kind >> digest;
    if (digest.size() != kDigestHex) continue;
    if (kind == "wrote" && words >> size >> name) {
      m[name].wrote = digest;
      m[name].size = size;
    } else if (kind == "declined" && words >> name) {
      m[name].declined = digest;
    }
  }
  return m;
}

// Writes beside the destination and renames over it: the old file stays whole until the new
// one is.
bool write_whole(const fs::path& path, const std::string& text) {
  const fs::path work = path.string() + ".new-" + std::to_string(::getpid());
  {
    std::ofstream out(work, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
      std::error_code ec;
      fs::remove(work, ec);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(work, path, ec);
  if (ec) fs::remove(work, ec);
  return !ec;
}

bool write_manifest(const fs::path& path, const Manifest& m) {
  std::ostringstream out;
  out << "# The coprocessor programs vantrel wrote into this drive's \\ARM\\LIBRARY\\. A file\n"
         "# that no longer matches its line is the user's and is never overwritten.\n";
  for (const auto& [name, e] : m) {
    if (!e.wrote.empty()) out << "wrote " << e.wrote << ' ' << e.size << ' ' << name << '\n';
    if (!e.declined.empty()) out << "declined " << e.declined << ' ' << name << '\n';
  }
  return write_whole(path, out.str());
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The host file DOS sees under `name`: DOS names match whatever the case on the host.
fs::path dos_file(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
    const std::string host = e.path().filename().string();
    if (upper(host) == upper(name)) return e.path();
  }
  return dir / name;
}

}  // namespace

fs::path library_manifest(const fs::path& folder) {
  fs::path f = folder.lexically_normal();
  if (f.filename().empty()) f = f.parent_path();
  return f.string() + ".shipped";
}

LibraryOutcome keep_library(const fs::path& dir, const std::vector<LibraryFile>& files,
                            const fs::path& manifest) {
  LibraryOutcome out;
  std::error_code ec;
  fs::create_directories(dir, ec);
  const Manifest before = read_manifest(manifest);
  Manifest m = before;
  for (const LibraryFile& f : files) {
    Entry& e = m[f.name];
    const std::string want = sha256_of(f.data);
    const fs::path target = dos_file(dir, f.name);
    const fs::file_status st = fs::symlink_status(target, ec);
    bool ours = !fs::exists(st);  // a name with nothing there is ours to fill
    if (fs::is_regular_file(st)) {
      const uintmax_t size = fs::file_size(target, ec);
      // Only a file of a size we know can be one we know: others need not be read.
      if (!ec && (size == f.data.size() || (!e.wrote.empty() && size == e.size))) {
        const std::optional<std::string> have = sha256_of_file(target);
        if (have == want) {
          e = Entry{want, size, ""};
          continue;
        }
        ours = have && !e.wrote.empty() && *have == e.wrote && size == e.size;
      }
    }
    if (!ours) {
      if (e.declined != want) out.kept.push_back(f.name);
      e.declined = want;
      continue;
    }
    if (!write_whole(target, std::string(f.data.begin(), f.data.end()))) {
      out.failed.push_back(f.name);
      continue;
    }
    e = Entry{want, f.data.size(), ""};
  }
  std::erase_if(m, [](const auto& kv) { return kv.second == Entry{}; });
  if (m != before && !write_manifest(manifest, m)) out.manifest_failed = true;
  return out;
}

}  // namespace vantrel
