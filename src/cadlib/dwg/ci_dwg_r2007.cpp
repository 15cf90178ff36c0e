#include "cadlib/dwg/ci_dwg_r2007.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "cadlib/dwg/ci_dwg_bits.h"

namespace cadlib {

TciRSCoder::TciRSCoder(unsigned polynomial, int t) : t_(t) {
  unsigned x = 1;
  for (int i = 0; i < 255; ++i) {
    exp_[i] = uint8_t(x);
    log_[x] = i;
    x <<= 1;
    if (x & 0x100) x ^= polynomial;
  }
  for (int i = 255; i < 512; ++i) exp_[i] = exp_[i - 255];
  log_[0] = -1;
}

int TciRSCoder::DecodeBlock(uint8_t* r) const {
  const int n2t = 2 * t_;
  // exp_ runs over two periods, so a sum of two logarithms needs no modulo.
  auto mul = [&](int a, int b) -> int {
    if (a == 0 || b == 0) return 0;
    return exp_[log_[a] + log_[b]];
  };
  auto inv = [&](int a) -> int { return exp_[(255 - log_[a]) % 255]; };
  // Syndromes S_1 .. S_2t: S_i is the sum of r_j alpha^(i j), the exponent
  // i j (mod 255) stepped by i from byte to byte.
  int s[17] = {0};
  bool any = false;
  int logs[255];
  for (int j = 0; j < 255; ++j) logs[j] = r[j] ? log_[r[j]] : -1;
  for (int i = 1; i <= n2t; ++i) {
    int v = 0;
    for (int j = 0, e = 0; j < 255; ++j) {
      if (logs[j] >= 0) v ^= exp_[logs[j] + e];
      e += i;
      if (e >= 255) e -= 255;
    }
    s[i] = v;
    any = any || v != 0;
  }
  if (!any) return 0;
  // Berlekamp-Massey: the error locator Lambda.
  int lambda[18] = {1}, b[18] = {1}, temp[18];
  int L = 0, m = 1, bb = 1;
  for (int k = 0; k < n2t; ++k) {
    int d = s[k + 1];
    for (int i = 1; i <= L; ++i) d ^= mul(lambda[i], s[k + 1 - i]);
    if (d == 0) {
      ++m;
      continue;
    }
    const int coef = mul(d, inv(bb));
    std::memcpy(temp, lambda, sizeof temp);
    for (int i = 0; i + m < 18; ++i) lambda[i + m] ^= mul(coef, b[i]);
    if (2 * L <= k) {
      L = k + 1 - L;
      std::memcpy(b, temp, sizeof b);
      bb = d;
      m = 1;
    } else {
      ++m;
    }
  }
  if (L > t_) return -1;
  // Chien search: Lambda(alpha^-j) = 0 marks an error at byte j.
  int positions[17];
  int found = 0;
  for (int j = 0; j < 255; ++j) {
    int v = 0;
    for (int i = 0; i <= L; ++i) v ^= mul(lambda[i], exp_[(255 - (i * j) % 255) % 255]);
    if (v == 0) {
      if (found == L) return -1;
      positions[found++] = j;
    }
  }
  if (found != L) return -1;
  // Forney: Omega = S * Lambda mod x^2t; e_j = Omega(X^-1) / Lambda'(X^-1).
  int omega[17] = {0};
  for (int i = 0; i < n2t; ++i) {
    int v = 0;
    for (int k = 0; k <= i && k <= L; ++k) v ^= mul(lambda[k], s[i - k + 1]);
    omega[i] = v;
  }
  for (int e = 0; e < found; ++e) {
    const int j = positions[e];
    const int xinv = exp_[(255 - j) % 255];
    int num = 0, xp = 1;
    for (int i = 0; i < n2t; ++i) {
      num ^= mul(omega[i], xp);
      xp = mul(xp, xinv);
    }
    int den = 0;
    xp = 1;
    for (int i = 1; i <= L; i += 2) {
      den ^= mul(lambda[i], xp);
      xp = mul(xp, mul(xinv, xinv));
    }
    if (den == 0) return -1;
    r[j] ^= uint8_t(mul(num, inv(den)));
  }
  return found;
}

std::string RSDecodeInterleaved(const uint8_t* src, std::size_t srcLength, std::size_t outLength,
                                const TciRSCoder& coder, std::size_t blocks) {
  std::string out;
  out.reserve(outLength);
  uint8_t block[255];
  const std::size_t k = std::size_t(coder.DataSize());
  for (std::size_t i = 0; i < blocks && out.size() < outLength; ++i) {
    for (std::size_t j = 0; j < 255; ++j) {
      const std::size_t at = i + j * blocks;
      block[j] = at < srcLength ? src[at] : 0;
    }
    if (coder.DecodeBlock(block) < 0) throw EdwgError("RS decoder error. DWG file is corrupted!");
    out.append(reinterpret_cast<const char*>(block), std::min(k, outLength - out.size()));
  }
  return out;
}

namespace {

// Literal bytes come in a shuffled order: 32-byte chunks with their four
// 8-byte quarters reversed, the rest in blocks taken from the end.
void CopyLiteral(const uint8_t* s, std::size_t n, std::string& out) {
  while (n >= 32) {
    for (int q = 3; q >= 0; --q) out.append(reinterpret_cast<const char*>(s) + q * 8, 8);
    s += 32;
    n -= 32;
  }
  if (n == 0) return;
  // Block lists by remainder: size, and 'r' reversed / 's' halves swapped.
  static const char* const kBlocks[32] = {
      "",          "1",          "2r",        "3r",          "4",          "14",         "141",
      "2r41",      "8",          "18",        "181",         "2r81",       "48",         "148",
      "1481",      "2r481",      "Ss",        "818",         "1Ss1",       "3rSs",       "488",
      "1488",      "2r488",      "3r488",     "8Ss",         "81Ss",       "181Ss",      "2r81Ss",
      "4888",      "14888",      "2r4888",    "148882r"};
  std::size_t end = n;
  for (const char* p = kBlocks[n]; *p; ++p) {
    std::size_t size = *p == 'S' ? 16 : std::size_t(*p - '0');
    const bool reversed = p[1] == 'r';
    const bool swapped = p[1] == 's';
    if (reversed || swapped) ++p;
    end -= size;
    const uint8_t* b = s + end;
    if (reversed) {
      for (std::size_t i = size; i > 0; --i) out += char(b[i - 1]);
    } else if (swapped) {
      out.append(reinterpret_cast<const char*>(b) + 8, 8);
      out.append(reinterpret_cast<const char*>(b), 8);
    } else {
      out.append(reinterpret_cast<const char*>(b), size);
    }
  }
}

}  // namespace

std::string Decompress2007(const uint8_t* src, std::size_t srcLength, std::size_t outLength) {
  std::string out;
  out.reserve(outLength);
  std::size_t ip = 0;
  auto next = [&]() -> unsigned {
    if (ip >= srcLength) throw EdwgError("Unexpected error has occurred while DWG file decompressing");
    return src[ip++];
  };
  try {
    if (srcLength == 0) return out;
    unsigned opcode = next();
    std::size_t literal = 0;
    if ((opcode & 0xF0) == 0x20) {
      next();
      next();
      literal = next() & 7;
    }
    while (ip < srcLength) {
      if (literal == 0) {
        literal = opcode + 8;
        if (opcode == 0x0F) {
          unsigned b = next();
          literal = b + 23;
          if (b == 0xFF) {
            unsigned w;
            do {
              w = next();
              w |= next() << 8;
              literal += w;
            } while (w == 0xFFFF);
          }
        }
      }
      if (literal > srcLength - ip || literal > outLength - out.size()) return out;
      CopyLiteral(src + ip, literal, out);
      ip += literal;
      literal = 0;
      if (ip >= srcLength) break;
      opcode = next();
      for (;;) {
        std::size_t length, offset;
        switch (opcode >> 4) {
          case 0: {
            length = (opcode & 0x0F) + 0x13;
            offset = next();
            opcode = next();
            length += (opcode >> 3) & 0x10;
            offset = ((opcode & 0x78) << 5) + 1 + offset;
            break;
          }
          case 1: {
            length = (opcode & 0x0F) + 3;
            offset = next();
            opcode = next();
            offset = ((opcode & 0xF8) << 5) + 1 + offset;
            break;
          }
          case 2: {
            offset = next();
            offset |= next() << 8;
            length = opcode & 7;
            if ((opcode & 8) == 0) {
              opcode = next();
              length += opcode & 0xF8;
            } else {
              ++offset;
              length += std::size_t(next()) << 3;
              opcode = next();
              length += (std::size_t(opcode & 0xF8) << 8) + 0x100;
            }
            break;
          }
          default: {
            length = opcode >> 4;
            offset = opcode & 0x0F;
            opcode = next();
            offset = ((opcode & 0xF8) << 1) + offset + 1;
            break;
          }
        }
        if (offset > out.size()) return out;  // a reference before the start
        length = std::min(length, outLength - out.size());
        // The copy repeats the last `offset` bytes: whole when it does not
        // reach what it writes, else that period again and again.
        const std::size_t from = out.size() - offset;
        while (length > 0) {
          const std::size_t piece = std::min(length, offset);
          out.append(out, from, piece);
          length -= piece;
        }
        if (out.size() >= outLength) return out;
        literal = opcode & 7;
        if (literal != 0 || ip >= srcLength) break;
        opcode = next();
        if ((opcode >> 4) == 0) break;
        if ((opcode >> 4) == 0x0F) opcode &= 0x0F;
      }
    }
  } catch (const EdwgError&) {
    // Input cut short: what was decoded stays.
  }
  return out;
}

namespace {

uint64_t Le64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

std::string Utf16Name(const uint8_t* p, std::size_t bytes) {
  std::string s;
  for (std::size_t i = 0; i + 1 < bytes; i += 2) {
    const unsigned c = p[i] | (p[i + 1] << 8);
    if (c == 0) break;
    s += c < 0x80 ? char(c) : '?';
  }
  return s;
}

}  // namespace

std::vector<std::string> Read2007Sections(const std::string& file) {
  const auto* d = reinterpret_cast<const uint8_t*>(file.data());
  const std::size_t size = file.size();
  static const TciRSCoder kSystem(0x169, 8);
  static const TciRSCoder kData(0x11D, 2);
  if (size < 0x80 + 0x3D8) throw EdwgError("Error in DWG 2007 header");
  const std::string block = RSDecodeInterleaved(d + 0x80, 0x3D8, 3 * 239, kSystem, 3);
  const auto* b = reinterpret_cast<const uint8_t*>(block.data());
  int32_t compLength;
  std::memcpy(&compLength, b + 24, 4);
  std::string header;
  if (compLength > 272 || compLength < -272) throw EdwgError("Error in DWG 2007 header");
  if (compLength < 0) header.assign(block, 32, std::size_t(-compLength));
  else header = Decompress2007(b + 32, std::min<std::size_t>(std::size_t(compLength), block.size() - 32), 272);
  header.resize(272, '\0');
  const auto* h = reinterpret_cast<const uint8_t*>(header.data());
  const uint64_t mapCorrection = Le64(h + 0x18), mapOffset = Le64(h + 0x38), mapComp = Le64(h + 0x50),
                 mapSize = Le64(h + 0x58), highestPage = Le64(h + 0x68), sectionsComp = Le64(h + 0xB0),
                 sectionsPage = Le64(h + 0xC0), sectionsSize = Le64(h + 0xC8),
                 sectionsCorrection = Le64(h + 0xD8);
  const uint64_t limit = uint64_t(size) * 16;
  if (highestPage > size || mapSize > limit || sectionsSize > limit)
    throw EdwgError("Error in DWG 2007 header");

  auto systemPage = [&](uint64_t offset, uint64_t correction, uint64_t uncompressed, uint64_t compressed) {
    const uint64_t length = ((compressed + 7) & ~uint64_t(7)) * correction;
    if (correction == 0 || length > limit || compressed > length) throw EdwgError("Error in DWG 2007 header");
    const uint64_t blocks = (length + 238) / 239;
    const uint64_t stored = (blocks * 255 + 255) & ~uint64_t(0xFF);
    const uint64_t at = offset + 0x480;
    if (at > size) throw EdwgError("Error in DWG 2007 header");
    const std::size_t avail = std::size_t(std::min<uint64_t>(stored, size - at));
    const std::string data = RSDecodeInterleaved(d + at, avail, std::size_t(length), kSystem, std::size_t(blocks));
    return Decompress2007(reinterpret_cast<const uint8_t*>(data.data()),
                          std::min<std::size_t>(std::size_t(compressed), data.size()), std::size_t(uncompressed));
  };

  // The page map: (size, id) pairs; pages lie one after another.
  const std::string map = systemPage(mapOffset, mapCorrection, mapSize, mapComp);
  struct TPage {
    uint64_t Size = 0, Offset = 0;
    bool Known = false;
  };
  std::vector<TPage> pages(std::size_t(highestPage) + 2);
  uint64_t running = 0;
  for (std::size_t i = 0; i + 16 <= map.size(); i += 16) {
    const auto* p = reinterpret_cast<const uint8_t*>(map.data()) + i;
    const uint64_t pageSize = Le64(p);
    const int64_t id = int64_t(Le64(p + 8));
    const uint64_t index = uint64_t(id < 0 ? -id : id);
    if (index > highestPage) continue;
    pages[std::size_t(index)] = {pageSize, running, true};
    running += pageSize;
  }
  if (sectionsPage >= pages.size() || !pages[std::size_t(sectionsPage)].Known)
    throw EdwgError("Error in DWG 2007 header");
  const std::string sections =
      systemPage(pages[std::size_t(sectionsPage)].Offset, sectionsCorrection, sectionsSize, sectionsComp);

  std::vector<std::string> out(6);
  const auto* m = reinterpret_cast<const uint8_t*>(sections.data());
  std::size_t at = 0;
  while (at + 64 <= sections.size()) {
    const uint64_t dataSize = Le64(m + at), nameLength = Le64(m + at + 32), encoding = Le64(m + at + 48),
                   pageCount = Le64(m + at + 56);
    at += 64;
    if (nameLength == 0 && pageCount == 0) continue;
    if (nameLength > sections.size() - at) break;
    const std::string name = Utf16Name(m + at, std::size_t(nameLength));
    at += std::size_t(nameLength);
    if (pageCount == 0 || pageCount > highestPage + 1) continue;
    if (pageCount > (sections.size() - at) / 56) break;
    int index = -1;
    if (name == "AcDb:Header") index = 0;
    else if (name == "AcDb:Classes") index = 1;
    else if (name == "AcDb:Handles") index = 2;
    else if (name == "AcDb:AcDbObjects") index = 3;
    else if (name == "AcDb:Template") index = 5;
    const std::size_t records = at;
    at += std::size_t(pageCount) * 56;
    if (index < 0 || dataSize > limit) continue;
    std::string& data = out[std::size_t(index)];
    for (uint64_t k = 0; k < pageCount; ++k) {
      const uint8_t* r = m + records + k * 56;
      const int64_t id = int64_t(Le64(r + 16));
      const uint64_t uncomp = Le64(r + 24), comp = Le64(r + 32);
      const uint64_t pid = uint64_t(id < 0 ? -id : id);
      if (pid >= pages.size() || !pages[std::size_t(pid)].Known || uncomp > 0x100000 || comp > 0x100000) continue;
      // The pages of a section hold no more than its declared size.
      if (data.size() + uncomp > dataSize + 0x100000) break;
      const std::size_t base = data.size();
      data.resize(base + std::size_t(uncomp), '\0');
      try {
        const uint64_t pageAt = pages[std::size_t(pid)].Offset + 0x480;
        if (pageAt > size) continue;
        const std::size_t avail = std::size_t(std::min<uint64_t>(pages[std::size_t(pid)].Size, size - pageAt));
        std::string raw(reinterpret_cast<const char*>(d + pageAt), avail);
        if (encoding == 4) {
          const uint64_t len = (comp + 7) & ~uint64_t(7);
          const uint64_t blocks = (len + 250) / 251;
          raw = RSDecodeInterleaved(reinterpret_cast<const uint8_t*>(raw.data()), raw.size(),
                                    std::size_t(blocks * 251), kData, std::size_t(blocks));
        }
        std::string page;
        if (comp == uncomp) page = raw.substr(0, std::size_t(uncomp));
        else page = Decompress2007(reinterpret_cast<const uint8_t*>(raw.data()),
                                   std::min<std::size_t>(std::size_t(comp), raw.size()), std::size_t(uncomp));
        std::memcpy(data.data() + base, page.data(), std::min<std::size_t>(page.size(), std::size_t(uncomp)));
      } catch (const EdwgError&) {
        // A page that does not decode stays zero; the section reads on.
      }
    }
  }
  return out;
}

}  // namespace cadlib
