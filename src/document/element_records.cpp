#include "document/element_records.h"

#include <array>
#include <cstring>
#include <initializer_list>

namespace qz {
namespace {

// Typed fields of a body: where they lie and how wide they are.
enum FieldType : char { F64 = 'd', I32 = 'i', U8 = 'b' };
struct BodyField {
  int offset;  // record offset
  FieldType type;
};
struct KindLayout {
  int kind;
  int fileBody;  // bytes from offset 32 the native file carries
  const char* dumpName;
  std::initializer_list<BodyField> fields;
};

// A run of n doubles from record offset `at`.
#define D1(at) BodyField{at, F64}
#define B1(at) BodyField{at, U8}
#define I1(at) BodyField{at, I32}

const KindLayout kLayouts[] = {
    {EK_POINT, 16, "POINT", {D1(32), D1(40)}},
    {EK_LINE, 32, "LINE", {D1(32), D1(40), D1(48), D1(56)}},
    {EK_CIRCLE, 40, "CIRCLE", {D1(32), D1(40), D1(48), D1(56), D1(64)}},
    {EK_ARC, 40, "ARC", {D1(32), D1(40), D1(48), D1(56), D1(64)}},
    {EK_SYMBOL, 32, "SYMBOL", {D1(32), D1(40), D1(48), D1(56)}},
    {EK_ELLIPSE, 56, "ELLIPSE", {D1(32), D1(40), D1(48), D1(56), D1(64), D1(72), D1(80)}},
    {EK_CURVE, 12, "SPLINE", {I1(32), I1(36), B1(40)}},
    {EK_HATCH, 8, "HATCH", {I1(32), I1(36)}},
    {EK_DIM_LINEAR, 64, "DIM",
     {D1(32), D1(40), D1(48), D1(56), D1(64), D1(72), D1(80), B1(88), B1(89), B1(90), B1(91),
      B1(92), B1(93)}},
    {EK_DIM_DIAMETER, 48, "PIE", {D1(32), D1(40), D1(48), D1(56), D1(64), B1(72), B1(73), B1(74)}},
    {EK_DIM_LEADER, 48, "PIE2", {D1(32), D1(40), D1(48), D1(56), D1(64), B1(72), B1(73), B1(74)}},
    {EK_DIM_RADIUS, 56, "R",
     {D1(32), D1(40), D1(48), D1(56), D1(64), D1(72), B1(80), B1(81), B1(82)}},
    {EK_DIM_CHAMFER, 56, "C", {D1(32), D1(40), D1(48), D1(56), D1(64), D1(72), B1(80), B1(81)}},
    {EK_DIM_ANGLE, 72, "ANGL",
     {D1(32), D1(40), D1(48), D1(56), D1(64), D1(72), D1(80), D1(88), B1(96), B1(97), B1(98),
      B1(99), B1(100)}},
    {EK_DIM_COORDINATE, 40, "POS", {D1(32), D1(40), D1(48), D1(56), B1(64), B1(65)}},
    {EK_DIM_BASELINE, 56, "STEP", {D1(32), D1(40), D1(48), D1(56), D1(64), D1(72), B1(80)}},
    {EK_DIM_RUNNING, 56, nullptr, {D1(32), D1(40), D1(48), D1(56), D1(64), D1(72), B1(80)}},
    {EK_TEXT, 40, "TEXT", {D1(32), D1(40), D1(48), D1(56), B1(64)}},
    {EK_LEADER_TEXT, 40, "TEXTA", {D1(32), D1(40), D1(48), D1(56), B1(64), B1(65)}},
    {EK_ARROW, 72, "ARROW", {D1(32), D1(40), D1(48), D1(56), B1(96)}},
    {EK_ARROW2, 72, "ARROW2", {D1(32), D1(40), D1(48), D1(56), D1(64), D1(72), B1(96)}},
    {EK_ARROW3, 72, "ARROW3",
     {D1(32), D1(40), D1(48), D1(56), D1(64), D1(72), D1(80), D1(88), B1(96)}},
    {EK_BALLOON, 48, "BALOON", {D1(32), D1(40), D1(48), D1(56), D1(64), B1(72), B1(73)}},
    {EK_GEOM_TOLERANCE, 56, "DATUM",
     {D1(32), D1(40), D1(48), D1(56), D1(64), D1(72), B1(80), B1(81), B1(82)}},
    {EK_MULTI_TEXT, 56, nullptr,
     {D1(32), D1(40), D1(48), D1(56), D1(64), I1(72), I1(76), B1(80), B1(81)}},
    {EK_ROUGHNESS_MARK, 64, nullptr,
     {D1(32), D1(40), D1(48), D1(56), D1(64), D1(72), D1(80), B1(88), B1(89)}},
    {EK_FINISH_MARK, 64, nullptr,
     {D1(32), D1(40), D1(48), D1(56), D1(64), D1(72), D1(80), B1(88), B1(89)}},
    {EK_FILE_ONLY_50, 64, nullptr, {}},
    {EK_IMAGE, 48, nullptr, {D1(32), D1(40), D1(48), D1(56), I1(64), I1(68), I1(72)}},
};

#undef D1
#undef B1
#undef I1

const KindLayout* FindLayout(int kind) {
  // Looked up once per element a file holds: a table by kind number.
  static const std::array<const KindLayout*, 256> byKind = [] {
    std::array<const KindLayout*, 256> t{};
    for (const KindLayout& l : kLayouts)
      if (l.kind >= 0 && l.kind < 256 && !t[static_cast<std::size_t>(l.kind)])
        t[static_cast<std::size_t>(l.kind)] = &l;
    return t;
  }();
  return kind >= 0 && kind < 256 ? byKind[static_cast<std::size_t>(kind)] : nullptr;
}

void PutU16(std::uint8_t* out, std::uint16_t v) {
  out[0] = static_cast<std::uint8_t>(v);
  out[1] = static_cast<std::uint8_t>(v >> 8);
}
void PutU32(std::uint8_t* out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void PutU64(std::uint8_t* out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint16_t GetU16(const std::uint8_t* in) {
  return static_cast<std::uint16_t>(in[0] | (in[1] << 8));
}
std::uint32_t GetU32(const std::uint8_t* in) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | in[i];
  return v;
}
std::uint64_t GetU64(const std::uint8_t* in) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | in[i];
  return v;
}

// Typed access to a body field of a record, by record offset.
void PutField(const tgDrawBase& rec, const BodyField& f, std::uint8_t* out /* record image */) {
  const std::uint8_t* src = rec.Body + (f.offset - kElementBodyOffset);
  switch (f.type) {
    case F64: {
      double d;
      std::memcpy(&d, src, 8);
      std::uint64_t bits;
      std::memcpy(&bits, &d, 8);
      PutU64(out + f.offset, bits);
      break;
    }
    case I32: {
      std::int32_t i;
      std::memcpy(&i, src, 4);
      PutU32(out + f.offset, static_cast<std::uint32_t>(i));
      break;
    }
    case U8:
      out[f.offset] = *src;
      break;
  }
}
void GetField(tgDrawBase& rec, const BodyField& f, const std::uint8_t* in /* record image */) {
  std::uint8_t* dst = rec.Body + (f.offset - kElementBodyOffset);
  switch (f.type) {
    case F64: {
      std::uint64_t bits = GetU64(in + f.offset);
      double d;
      std::memcpy(&d, &bits, 8);
      std::memcpy(dst, &d, 8);
      break;
    }
    case I32: {
      std::int32_t i = static_cast<std::int32_t>(GetU32(in + f.offset));
      std::memcpy(dst, &i, 4);
      break;
    }
    case U8:
      *dst = in[f.offset];
      break;
  }
}

}  // namespace

int ElementFileBodySize(int kind) {
  const KindLayout* l = FindLayout(kind);
  return l ? l->fileBody : -1;
}

bool IsElementKind(int kind) { return FindLayout(kind) != nullptr; }

const char* ElementDumpName(int kind) {
  const KindLayout* l = FindLayout(kind);
  return l ? l->dumpName : nullptr;
}

void PutElementImage(const tgDrawBase& rec, std::uint8_t* out) {
  std::memset(out, 0, kElementBodyOffset);
  out[0] = rec.Kind;
  out[1] = rec.Color;
  out[2] = rec.LineType;
  out[3] = rec.Width;
  PutU16(out + 4, static_cast<std::uint16_t>(rec.Page));
  PutU16(out + 6, static_cast<std::uint16_t>(rec.Layer));
  PutU16(out + 8, static_cast<std::uint16_t>(rec.Group));
  PutU32(out + 12, static_cast<std::uint32_t>(rec.Str1));
  PutU32(out + 16, static_cast<std::uint32_t>(rec.Str2));
  PutU32(out + 20, static_cast<std::uint32_t>(rec.Str3));
  out[24] = rec.Trapped;
  out[25] = rec.Deleted;
  out[26] = rec.Shown;
  out[27] = rec.WorkMark;
  out[28] = rec.StretchMark1;
  out[29] = rec.StretchMark2;
  // Bytes no field of the kind describes travel as they lie.
  std::memcpy(out + kElementBodyOffset, rec.Body, sizeof rec.Body);
  if (const KindLayout* l = FindLayout(rec.Kind))
    for (const BodyField& f : l->fields) PutField(rec, f, out);
}

std::array<std::uint8_t, kElementImageSize> ElementImage(const tgDrawBase& rec) {
  std::array<std::uint8_t, kElementImageSize> image{};
  PutElementImage(rec, image.data());
  return image;
}

tgDrawBase GetElementImage(const std::uint8_t* in) {
  tgDrawBase rec{};
  rec.Kind = in[0];
  rec.Color = in[1];
  rec.LineType = in[2];
  rec.Width = in[3];
  rec.Page = static_cast<std::int16_t>(GetU16(in + 4));
  rec.Layer = static_cast<std::int16_t>(GetU16(in + 6));
  rec.Group = static_cast<std::int16_t>(GetU16(in + 8));
  rec.Str1 = static_cast<std::int32_t>(GetU32(in + 12));
  rec.Str2 = static_cast<std::int32_t>(GetU32(in + 16));
  rec.Str3 = static_cast<std::int32_t>(GetU32(in + 20));
  rec.Trapped = in[24];
  rec.Deleted = in[25];
  rec.Shown = in[26];
  rec.WorkMark = in[27];
  rec.StretchMark1 = in[28];
  rec.StretchMark2 = in[29];
  std::memcpy(rec.Body, in + kElementBodyOffset, sizeof rec.Body);
  if (const KindLayout* l = FindLayout(rec.Kind))
    for (const BodyField& f : l->fields) GetField(rec, f, in);
  return rec;
}

int PutElementFileBody(const tgDrawBase& rec, std::uint8_t* out) {
  const KindLayout* l = FindLayout(rec.Kind);
  if (!l) return 0;
  std::uint8_t image[kElementImageSize];
  PutElementImage(rec, image);
  std::memcpy(out, image + kElementBodyOffset, static_cast<std::size_t>(l->fileBody));
  return l->fileBody;
}

bool GetElementFileBody(tgDrawBase& rec, const std::uint8_t* in, int size) {
  const KindLayout* l = FindLayout(rec.Kind);
  if (!l || size != l->fileBody) return false;
  std::uint8_t image[kElementImageSize];
  PutElementImage(rec, image);
  std::memcpy(image + kElementBodyOffset, in, static_cast<std::size_t>(size));
  tgDrawBase read = GetElementImage(image);
  std::memcpy(rec.Body, read.Body, sizeof rec.Body);
  return true;
}

}  // namespace qz
