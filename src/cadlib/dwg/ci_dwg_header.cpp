// The DWG header variables: read from the header section, written as the
// HEADER section of the binary DXF.
#include "cadlib/dwg/ci_dwg_reader_internal.h"

namespace cadlib {
namespace dwg {

namespace {

const uint8_t kHeaderSentinel[16] = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                     0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};

}  // namespace

void TDwgDecoder::ReadHeader(TSpan sec) {
  if (sec.Size < 20 || std::memcmp(sec.Data, kHeaderSentinel, 16) != 0) return;
  TObj o;
  o.ver_ = ver_;
  o.b = TdwgBits(sec.Data, sec.Size);
  o.b.R2000Forms = R2000();
  TdwgBits& b = o.b;
  b.SetPosition(R2010() && maint_ > 3 ? 16 * 8 + 64 : 160);
  if (R2007()) {
    // The texts end at the size in bits (counted from the size field) and
    // the handles follow them.
    const uint64_t base = b.Position();
    const uint64_t bits = uint32_t(b.RL());
    o.start = base;
    o.end = uint64_t(sec.Size) * 8;
    HandlesAt(o, bits);
    o.s = TdwgBits(sec.Data, sec.Size);
    const uint64_t dataEnd = base + bits;
    if (dataEnd > o.end || dataEnd < base + 1) return;
    TdwgBits t(sec.Data, sec.Size);
    t.SetPosition(dataEnd - 1);
    if (t.B() && dataEnd >= base + 17) {
      t.SetPosition(dataEnd - 17);
      uint64_t length = uint16_t(t.RS());
      uint64_t at = dataEnd - 17;
      if ((length & 0x8000) && at >= base + 16) {
        t.SetPosition(at - 16);
        length = (length & 0x7FFF) | (uint64_t(uint16_t(t.RS())) << 15);
        at -= 16;
      }
      if (length > at - base) return;
      o.s.SetPosition(at - length);
      o.s.SetEnd(at);
    }
  }
  // Handles "with the object" come from the handle stream from 2007 on.
  TdwgBits& hs = R2007() ? o.h : o.b;
  auto skip = [&](std::initializer_list<int> codes) {
    for (int c : codes) {
      switch (c) {
        case 0: b.B(); break;
        case 1: b.BB(); break;
        case 2: b.BS(); break;
        case 3: b.BL(); break;
        case 4: b.BD(); break;
        case 5: b.Skip(128); break;
        case 6: b.Skip(192); break;
        case 7: b.BD(); b.BD(); break;
        case 8: b.P3BD(); break;
        case 9: b.Skip(16); break;
        case 10: b.Skip(8); break;
        case 11: b.Skip(32); break;
        case 12: b.BS(); b.BL(); b.Skip(8); break;
        case 13: b.BLL(); break;
        default: break;
      }
    }
  };
  auto times = [&](int code, int n) {
    for (int i = 0; i < n; ++i) skip({code});
  };
  const bool r14 = ver_ <= acR14;
  THeadVars& v = head_;
  try {
    if (R2013()) b.BLL();
    skip({8, 4});
    for (int i = 0; i < 4; ++i) o.Text();
    skip({3, 3});
    if (r14) skip({2});
    if (!R2004()) hs.H();
    b.Skip(15);
    if (r14) b.Skip(5);
    if (R2004()) b.Skip(1);
    v.TileMode = b.B() ? 1 : 0;
    b.Skip(4);
    if (r14) b.Skip(1);
    skip({2});
    if (r14) skip({2});
    times(2, 5);
    if (r14) skip({2});
    v.AttMode = b.BS();
    if (r14) skip({2});
    v.PdMode = b.BS();
    if (r14) skip({2});
    if (R2004()) times(3, 3);
    times(2, 16);
    b.BS();  // ISOLINES
    skip({2, 2});
    v.LtScale = b.BD();
    v.TextSize = b.BD();
    skip({7});
    v.FilletRad = b.BD();
    skip({7});
    v.PdSize = b.BD();
    times(4, 12);
    v.CeltScale = b.BD();
    o.Text();  // MENUNAME
    times(3, R2004() ? 11 : 8);
    v.CeColor = ReadColor(o);
    v.HandSeed = b.H().Value;
    v.CLayer = hs.H().Value;
    v.TextStyle = hs.H().Value;
    v.CelType = hs.H().Value;
    if (R2007()) hs.H();
    v.DimStyle = hs.H().Value;
    hs.H();  // CMLSTYLE
    if (R2000()) skip({4});
    for (int space = 0; space < 2; ++space) {
      v.InsBase = b.P3BD();
      v.ExtMin = b.P3BD();
      v.ExtMax = b.P3BD();
      skip({5, 5, 4});
      v.UcsOrg = b.P3BD();
      v.UcsX = b.P3BD();
      v.UcsY = b.P3BD();
      hs.H();
      if (R2000()) {
        hs.H();
        skip({2});
        hs.H();
        times(8, 6);
      }
    }
    v.Reached = 1;
    if (R2000()) {
      v.DimPost = o.Text();
      v.DimAPost = o.Text();
    }
    if (r14) {
      skip({0, 0});
      v.DimTih = b.B();
      v.DimToh = b.B();
      v.DimSe1 = b.B();
      v.DimSe2 = b.B();
      v.DimAlt = b.B();
      b.Skip(1);
      v.DimSah = b.B();
      v.DimTix = b.B();
      b.Skip(17);
      v.DimSd1 = b.B();
      v.DimSd2 = b.B();
      b.Skip(49);
      v.DimTad = b.RC();
      skip({2, 2});
      v.DimDec = b.BS();
      skip({2, 2, 2});
      hs.H();
    }
    v.DimScale = b.BD();
    v.DimAsz = b.BD();
    v.DimExo = b.BD();
    skip({4});
    v.DimExe = b.BD();
    skip({8, 4});
    if (R2007()) {
      skip({4, 4, 2});
      ReadColor(o);
    }
    if (R2000()) {
      skip({0, 0});
      v.DimTih = b.B();
      v.DimToh = b.B();
      v.DimSe1 = b.B();
      v.DimSe2 = b.B();
      v.DimTad = b.BS();
      skip({2, 2});
      if (R2007()) skip({2});
    }
    v.DimTxt = b.BD();
    v.DimCen = b.BD();
    skip({4});
    v.DimAltF = b.BD();
    v.DimLFac = b.BD();
    skip({4, 4});
    v.DimGap = b.BD();
    if (r14) {
      v.DimPost = o.Text();
      v.DimAPost = o.Text();
      for (std::string& name : v.DimBlkName) name = o.Text();
      // No DIMBLK and DIMBLK1 and DIMBLK2 naming the same arrow: that
      // arrow is DIMBLK's as well.
      std::string (&n)[3] = v.DimBlkName;
      if (n[0].empty() && !n[1].empty() &&
          SameName(n[1], n[2]))
        n[0] = n[1];
    }
    if (R2000()) {
      skip({4});
      v.DimAlt = b.B();
      skip({2});
      b.Skip(1);
      v.DimSah = b.B();
      v.DimTix = b.B();
      b.Skip(1);
    }
    v.DimClrD = ReadColor(o);
    v.DimClrE = ReadColor(o);
    v.DimClrT = ReadColor(o);
    if (R2000()) {
      skip({2});
      v.DimDec = b.BS();
      times(2, 9);
      v.DimSd1 = b.B();
      v.DimSd2 = b.B();
      times(2, 4);
      b.Skip(1);
      skip({2});
      if (R2007()) b.Skip(1);
      v.DimTxSty = hs.H().Value;
      // The file keeps the leader's arrow first.
      v.DimBlk[3] = hs.H().Value;
      for (int i = 0; i < 3; ++i) v.DimBlk[i] = hs.H().Value;
      if (R2007()) {
        hs.H();
        hs.H();
        hs.H();
      }
      v.DimLwd = b.BS();
      v.DimLwe = b.BS();
    }
    v.Reached = 2;
    // The control objects and dictionaries.
    for (int i = 0, n = R2004() ? 12 : 13; i < n; ++i) hs.H();
    SkipSubUnits(o);
    if (R2000()) {
      skip({2, 2});
      o.Text();
      o.Text();
      for (int i = 0; i < 3; ++i) hs.H();
      if (R2004()) {
        hs.H();
        hs.H();
      }
      if (R2007()) hs.H();
      if (R2013()) hs.H();
      const int32_t flags = b.BL();
      v.CelWeight = LineWeightByIndex(flags & 31);
      v.InsUnits = b.BS();
      v.Reached = 3;
    }
  } catch (const EdwgError&) {
    // A damaged header keeps what was read before the damage.
  }
}

void TDwgDecoder::EmitHeader(TEmitted& out) {
  TGroups& g = out.g;
  g.Str(9, "$ACADVER");
  g.Str(1, ciDWGVerToString(ver_ == acR2010 || ver_ == acR2013 ? int(ver_) : int(ver_)));
  g.Str(9, "$DWGCODEPAGE");
  g.Str(3, ciDXFCodePageName(ciCodePageFromDWG(codePage_)));
  const THeadVars& v = head_;
  auto var = [&](const char* name) { g.Str(9, name); };
  if (v.Reached >= 1) {
    var("$TILEMODE"), g.I16(70, v.TileMode);
    var("$ATTMODE"), g.I16(70, v.AttMode);
    var("$PDMODE"), g.I16(70, v.PdMode);
    var("$LTSCALE"), g.Real(40, v.LtScale);
    var("$TEXTSIZE"), g.Real(40, v.TextSize);
    var("$FILLETRAD"), g.Real(40, v.FilletRad);
    var("$PDSIZE"), g.Real(40, v.PdSize);
    var("$CELTSCALE"), g.Real(40, v.CeltScale);
    var("$CECOLOR"), g.I16(62, v.CeColor);
    var("$HANDSEED"), g.Handle(5, v.HandSeed);
    if (auto n = NameOf(layers_, v.CLayer); !n.empty()) var("$CLAYER"), g.Str(8, n);
    if (auto n = NameOf(styles_, v.TextStyle); !n.empty()) var("$TEXTSTYLE"), g.Str(7, n);
    if (auto n = NameOf(ltypes_, v.CelType); !n.empty()) var("$CELTYPE"), g.Str(6, n);
    if (auto n = NameOf(dimStyles_, v.DimStyle); !n.empty()) var("$DIMSTYLE"), g.Str(2, n);
    var("$INSBASE"), g.Point(10, v.InsBase);
    var("$EXTMIN"), g.Point(10, v.ExtMin);
    var("$EXTMAX"), g.Point(10, v.ExtMax);
    var("$UCSORG"), g.Point(10, v.UcsOrg);
    var("$UCSXDIR"), g.Point(10, v.UcsX);
    var("$UCSYDIR"), g.Point(10, v.UcsY);
  }
  if (v.Reached >= 2) {
    var("$DIMPOST"), g.Str(1, v.DimPost);
    var("$DIMAPOST"), g.Str(1, v.DimAPost);
    var("$DIMTIH"), g.I16(70, v.DimTih);
    var("$DIMTOH"), g.I16(70, v.DimToh);
    var("$DIMSE1"), g.I16(70, v.DimSe1);
    var("$DIMSE2"), g.I16(70, v.DimSe2);
    var("$DIMALT"), g.I16(70, v.DimAlt);
    var("$DIMSAH"), g.I16(70, v.DimSah);
    var("$DIMTIX"), g.I16(70, v.DimTix);
    var("$DIMSD1"), g.I16(70, v.DimSd1);
    var("$DIMSD2"), g.I16(70, v.DimSd2);
    var("$DIMTAD"), g.I16(70, v.DimTad);
    var("$DIMDEC"), g.I16(70, v.DimDec);
    var("$DIMSCALE"), g.Real(40, v.DimScale);
    var("$DIMASZ"), g.Real(40, v.DimAsz);
    var("$DIMEXO"), g.Real(40, v.DimExo);
    var("$DIMEXE"), g.Real(40, v.DimExe);
    var("$DIMTXT"), g.Real(40, v.DimTxt);
    var("$DIMALTF"), g.Real(40, v.DimAltF);
    var("$DIMLFAC"), g.Real(40, v.DimLFac);
    var("$DIMGAP"), g.Real(40, v.DimGap);
    var("$DIMCEN"), g.Real(40, v.DimCen);
    var("$DIMCLRD"), g.I16(70, v.DimClrD);
    var("$DIMCLRE"), g.I16(70, v.DimClrE);
    var("$DIMCLRT"), g.I16(70, v.DimClrT);
    if (R2000()) {
      var("$DIMLWD"), g.I16(70, v.DimLwd);
      var("$DIMLWE"), g.I16(70, v.DimLwe);
      if (auto n = NameOf(styles_, v.DimTxSty); !n.empty()) var("$DIMTXSTY"), g.Str(7, n);
      // The arrows by the name of their block; none names the default one.
      static const char* const kArrowVars[4] = {"$DIMBLK", "$DIMBLK1", "$DIMBLK2", "$DIMLDRBLK"};
      for (int i = 0; i < 4; ++i) var(kArrowVars[i]), g.Str(1, v.DimBlk[i] ? NameOf(records_, v.DimBlk[i]) : "");
    } else {
      static const char* const kArrowVars[3] = {"$DIMBLK", "$DIMBLK1", "$DIMBLK2"};
      for (int i = 0; i < 3; ++i) var(kArrowVars[i]), g.Str(1, v.DimBlkName[i]);
    }
  }
  if (measurement_ >= 0) var("$MEASUREMENT"), g.I16(70, measurement_);
  if (v.Reached >= 3) {
    var("$CELWEIGHT"), g.I16(370, v.CelWeight);
    var("$INSUNITS"), g.I16(70, v.InsUnits);
  }
}

}  // namespace dwg
}  // namespace cadlib
