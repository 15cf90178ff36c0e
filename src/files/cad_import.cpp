#include "files/cad_import.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <numbers>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "appstate/main_window_state.h"
#include "appstate/own_texts.h"
#include "appstate/settings_state.h"
#include "appstate/window_seams.h"
#include "cadlib/cad_library.h"
#include "document/element_records.h"
#include "document/mdi_child.h"
#include "files/import_layers.h"
#include "platform/code_page.h"
#include "platform/dialogs.h"
#include "platform/heap_setup.h"
#include "platform/paint_messages.h"
#include "platform/paths.h"
#include "platform/text_cp932.h"

namespace qz {
namespace {

int PageOf(int codePage) { return codePage == 0 ? cadlib::cnstSystemCodePage : codePage; }

// True when the text differs from its own bytes in the program's page:
// another page with bytes beyond ASCII, or escapes.
bool NeedsDecoding(const std::string& text, int codePage) {
  if (PageOf(codePage) == cadlib::cnstSystemCodePage
          ? platform::Cp932Find(text, "\\U+") != std::string::npos ||
                platform::Cp932Find(text, "\\M+") != std::string::npos
          : text.find("\\U+") != std::string::npos || text.find("\\M+") != std::string::npos)
    return true;
  if (PageOf(codePage) == cadlib::cnstSystemCodePage) {
    // Own page: only a double-byte character whose second byte is a
    // format character ("本" is 0x96 0x7B) would be taken for a code.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      if (!((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC))) continue;
      const char t = text[++i];
      if (t == '{' || t == '}' || t == '\\') return true;
    }
    return false;
  }
  for (unsigned char c : text)
    if (c >= 0x80) return true;
  return false;
}

std::string CodePageToUtf8(const std::string& text, int codePage) {
  return cadlib::DxfTextToUtf8(text, codePage);
}


using cadlib::TFPoint;
constexpr double kPi = std::numbers::pi;
// The drawing refuses lines shorter than this (TMDIChild::AddLine).
constexpr double kMinLineLength = 0.001;

struct Vec {
  double X = 0, Y = 0;
};

double Dot(Vec a, Vec b) { return a.X * b.X + a.Y * b.Y; }
double Cross(Vec a, Vec b) { return a.X * b.Y - a.Y * b.X; }
double Length(Vec a) { return std::hypot(a.X, a.Y); }

/// The elliptic arc C + cos t p + sin t q for t in [t1, t2] (counter-
/// clockwise), given by its major semi-axis, its ratio and its start and
/// end parameters (radians) measured from the major axis.
struct EllipseArc {
  Vec Centre, Major;
  double Ratio = 1, Start = 0, End = 2 * kPi;
  double MajorLength() const { return Length(Major); }
  bool IsCircle() const { return std::fabs(Ratio - 1) < 1e-9; }
};

EllipseArc FromConjugate(Vec c, Vec p, Vec q, double t1, double t2) {
  // Principal directions: u, v perpendicular at parameter t0.
  const double t0 = 0.5 * std::atan2(2 * Dot(p, q), Dot(p, p) - Dot(q, q));
  Vec u{std::cos(t0) * p.X + std::sin(t0) * q.X, std::cos(t0) * p.Y + std::sin(t0) * q.Y};
  Vec v{-std::sin(t0) * p.X + std::cos(t0) * q.X, -std::sin(t0) * p.Y + std::cos(t0) * q.Y};
  double shift = t0;  // parameter s = t - shift on (u, v)
  if (Length(v) > Length(u)) {
    // cos s u + sin s v = cos(s - pi/2) v + sin(s - pi/2) (-u)
    Vec major = v;
    v = {-u.X, -u.Y};
    u = major;
    shift += kPi / 2;
  }
  EllipseArc a;
  a.Centre = c;
  a.Major = u;
  const double lu = Length(u);
  a.Ratio = lu > 0 ? Length(v) / lu : 1;
  double s1 = t1 - shift, s2 = t2 - shift;
  if (Cross(u, v) < 0) {
    // The minor axis runs clockwise from the major one: the arc is walked
    // backwards on the counter-clockwise ellipse.
    const double a1 = -s2, a2 = -s1;
    s1 = a1;
    s2 = a2;
  }
  a.Start = s1;
  a.End = s2;
  return a;
}

/// One import: the document, the walk record and the settings.
class CadImporter {
 public:
  CadImporter(TMDIChild& doc, bool useLayers, const PanelImportSettings& settings)
      : doc_(doc), useLayers_(useLayers), settings_(settings), layers_(doc), keepLayer_(doc.CurrentLayer) {}

  void Walk(const cadlib::TciCADImage& image) {
    cadlib::TciDXFConverter* conv = image.Converter();
    cadlib::TciDXFLayout* layout = image.CurrentLayout();
    if (!conv || !layout) return;
    conv_ = conv;
    unicode_ = conv->HeadVars.Version >= cadlib::acR2007;
    codePage_ = conv->HeadVars.CodePage;
    // The walk starts from the identity.
    rec_ = cadlib::TciCADIterate{};
    conv->ExpandInserts = true;
    conv->ClipActive = true;
    conv->Params = &rec_;
    layout->Iterate(
        conv, [this](cadlib::TciDXFEntity* e) { return ConvertCadEntity(e); },
        [this](cadlib::TciDXFEntity* e) {
          TellBlockLeftOut(*e);
          return 0;
        });
    conv->Params = nullptr;
  }

 private:
  int ConvertCadEntity(cadlib::TciDXFEntity* e) {
    try {
      ConvertEntity(e);
    } catch (const std::exception&) {
      platform::Beep();
    }
    return 0;
  }

  TFPoint At(const TFPoint& p) const { return cadlib::FPointXMat(p, rec_.Matrix); }
  // A direction through the walk's matrix (no move): a small radius far
  // from the origin keeps its digits.
  TFPoint Along(const TFPoint& d) const {
    const auto& m = rec_.Matrix.M;
    return {d.X * m[0][0] + d.Y * m[1][0] + d.Z * m[2][0], d.X * m[0][1] + d.Y * m[1][1] + d.Z * m[2][1],
            d.X * m[0][2] + d.Y * m[1][2] + d.Z * m[2][2]};
  }

  std::string Text(const std::string& s) const { return CadTextToCp932(s, unicode_ ? 65001 : codePage_); }

  void FindOrAddImportLayer(const std::string& name) {
    if (!useLayers_) {
      doc_.CurrentLayer = keepLayer_;
      return;
    }
    layers_.Use(name);
  }

  void TakeLayer() {
    if (layerTaken_) return;
    layerTaken_ = true;
    const std::size_t before = Page().Layers.size();
    FindOrAddImportLayer(layerName_);
    // A layer the drawing keeps turned off or frozen comes in hidden.
    if (useLayers_ && layerHidden_ && Page().Layers.size() > before)
      Page().Layers[static_cast<std::size_t>(doc_.CurrentLayer)].Shown = 0;
  }

  tgPage& Page() { return doc_.Pages[static_cast<std::size_t>(doc_.CurrentPage)]; }

  void Line(const TFPoint& a, const TFPoint& b) {
    TakeLayer();
    const bool added = doc_.AddLine(pen_, lineType_, 1, a.X, a.Y, b.X, b.Y, 0) >= 0;
    if (!drawnLine_) return;
    x0_ = std::min({x0_, a.X, b.X}), y0_ = std::min({y0_, a.Y, b.Y});
    x1_ = std::max({x1_, a.X, b.X}), y1_ = std::max({y1_, a.Y, b.Y});
    const double length = std::hypot(b.X - a.X, b.Y - a.Y);
    if (!added && length > 0 && length < kMinLineLength) shortLines_.push_back(length);
  }

 public:
  /// Lines of the drawing (LINE entities and the straight segments of
  /// polylines) the document refused as too short, where the size of its
  /// lines makes them meaningful (MeaningfulShortLines); the chords of
  /// curves, outlines and strokes the library flattened are no lines of it.
  long ShortLines() const { return MeaningfulShortLines(shortLines_, x0_, y0_, x1_, y1_); }

 private:
  // Circles, arcs and ellipses through the walk's matrix: a circle stays a
  // circle under a uniform scale, any other scale makes it an ellipse.
  void Curve(const EllipseArc& a, bool full) {
    const double r = a.MajorLength();
    if (r <= 0) return;
    TakeLayer();
    const double rot = std::atan2(a.Major.Y, a.Major.X);
    if (a.IsCircle()) {
      if (full) doc_.AddCircle(pen_, lineType_, 1, a.Centre.X, a.Centre.Y, r, 0);
      else
        doc_.AddArc(pen_, lineType_, 1, a.Centre.X, a.Centre.Y, r, rot + a.Start, rot + a.End, 0);
      return;
    }
    const double start = full ? 0 : a.Start, end = full ? 2 * kPi : a.End;
    doc_.AddEllipse(pen_, lineType_, 1, a.Centre.X, a.Centre.Y, rot, 2 * r, 2 * r * a.Ratio,
                    start, end, 0);
  }

  // Whether the colour the entity is drawn in is a true colour: its own,
  // or one it takes by layer or by block (the layer's, the insert's).
  static bool FromTrueColor(const cadlib::TciDXFEntity* e, const cadlib::TciDXFInsert* insert) {
    using namespace cadlib;
    for (int guard = 0; e && guard <= cnstMaxInsertDepth + 1; ++guard) {
      const TciColorCAD c = e->GetColorCAD();
      if (c.Active == acRGBColor) return true;
      if (c.Color == 256) {
        const TciDXFLayer* layer = EntLayer(e, insert);
        return layer && layer->GetColorCAD().Active == acRGBColor;
      }
      if (c.Color != 0 || !insert) return false;
      e = insert;
      insert = insert->OuterInsert();
    }
    return false;
  }

  void ConvertEntity(cadlib::TciDXFEntity* e) {
    using namespace cadlib;
    // A reference's own step: its drawing's entities follow one by one.
    if (e->GetEntType() == ekXRef) return;
    // An entity the file marks invisible (group 60) is not drawn, nor
    // what an invisible insert places.
    if (!e->GetVisibility()) return;
    for (const TciDXFInsert* i = rec_.Insert; i; i = i->OuterInsert())
      if (!i->GetVisibility()) return;
    DoScale2D(rec_);
    TciDXFLayer* layer = EntLayer(e, rec_.Insert);
    if (useLayers_ && !layer) throw std::runtime_error("entity without layer");
    // A true colour of the entity's own takes the pen nearest to it.
    const std::uint32_t rgb = EntColor(e, rec_.Insert);
    int pen = FromTrueColor(e, rec_.Insert) ? TrueColorPen(rgb) : RgbToColorIndex(rgb, settings_.AutoPenLine);
    if ((settings_.BlackConvert && pen == 0) || (settings_.WhiteConvert && pen == 7))
      pen = settings_.AutoPenLine;
    pen_ = pen;
    lineType_ = EntStyle(e);
    // The layer is taken before the entity's first element: entities that
    // add nothing make no layer.
    layerName_ = layer ? Text(layer->GetName()) : std::string();
    layerHidden_ = layer && (layer->GetFrozen() || !layer->GetVisible());
    layerTaken_ = false;
    drawnLine_ = false;

    if (auto* solid = FastCast<TciDXFSolid>(e)) {
      const TFPoint c1 = At(solid->Point), c2 = At(solid->Point1), c3 = At(solid->Point2),
                    c4 = At(solid->Point3);
      Line(c1, c2);
      Line(c2, c4);
      std::vector<Vec> outline{{c1.X, c1.Y}, {c2.X, c2.Y}, {c4.X, c4.Y}};
      if (solid->Point2.X == solid->Point3.X && solid->Point2.Y == solid->Point3.Y &&
          solid->Point2.Z == solid->Point3.Z) {
        Line(c4, c1);
      } else {
        Line(c4, c3);
        Line(c3, c1);
        outline.push_back({c3.X, c3.Y});
      }
      // A solid (and a trace) is filled, as the library draws it and the
      // CAD panel's import brings it; a 3D face is its edges.
      if (solid->GetEntType() != ek3dFace) {
        tgP2Array fill = EvenOddFill({outline});
        if (!fill.empty()) {
          TakeLayer();
          doc_.AddHatch(pen_, 0, 1, fill, 0);
        }
      }
    } else if (auto* line = FastCast<TciDXFLine>(e)) {
      drawnLine_ = true;
      Line(At(line->Point), At(line->Point1));
    } else if (auto* point = FastCast<TciDXFPoint>(e)) {
      const TFPoint p = At(point->Point);
      TakeLayer();
      doc_.AddPoint(pen_, p.X, p.Y, 1);
    } else if (auto* ellipse = FastCast<TciDXFEllipse>(e)) {
      // Loaded extruded ellipses hold their centre and axis in their own
      // plane, the others in world coordinates.
      auto world = [&](const TFPoint& p) {
        return ellipse->IsExtruded() && !ellipse->InWorldCoords
                   ? ExtrutionFPoint(p, ellipse->GetExtrusion())
                   : p;
      };
      const TFPoint o = ellipse->Point, a = ellipse->RadPt;
      const double k = ellipse->Ratio;
      const TFPoint c = At(world(o));
      const TFPoint pa = At(world({o.X + a.X, o.Y + a.Y, o.Z + a.Z}));
      const TFPoint pb = At(world({o.X - k * a.Y, o.Y + k * a.X, o.Z}));
      double t1 = ellipse->StartAngle * kPi / 180, t2 = ellipse->EndAngle * kPi / 180;
      const bool full = t1 != t2 && std::fabs(std::remainder(t2 - t1, 2 * kPi)) < 1e-12;
      if (t2 <= t1) t2 += 2 * kPi;
      // Parameters more than a turn apart are read modulo a turn.
      if (!full && t2 - t1 > 2 * kPi) t2 = t1 + std::fmod(t2 - t1, 2 * kPi);
      Curve(FromConjugate({c.X, c.Y}, {pa.X - c.X, pa.Y - c.Y}, {pb.X - c.X, pb.Y - c.Y}, t1, t2),
            full);
    } else if (auto* circle = FastCast<TciDXFCircle>(e)) {
      // The centre is in the circle's own plane (its extrusion).
      const double r = circle->GetRadius();
      const TFPoint o = circle->Point;
      auto world = [&](const TFPoint& p) {
        return circle->IsExtruded() ? ExtrutionFPoint(p, circle->GetExtrusion()) : p;
      };
      const TFPoint c = At(world(o));
      const TFPoint px = Along(world({r, 0, 0})), py = Along(world({0, r, 0}));
      const Vec p{px.X, px.Y}, q{py.X, py.Y};
      if (auto* arc = FastCast<TciDXFArc>(e)) {
        double sa = arc->StartAngle, ea = arc->EndAngle;
        // Angles that are no number or too large for a turn to change them
        // are a damaged arc, not one to count turns off for ever.
        if (!std::isfinite(sa) || !std::isfinite(ea) || std::fabs(sa) > 1e12 || std::fabs(ea) > 1e12)
          return;
        if (const double over = std::max(sa, ea) - 360; over > 0) {
          const double turns = std::ceil(over / 360);
          sa -= turns * 360;
          ea -= turns * 360;
        }
        if (sa > ea) sa -= 360;
        Curve(FromConjugate({c.X, c.Y}, p, q, sa * kPi / 180, ea * kPi / 180), false);
      } else {
        Curve(FromConjugate({c.X, c.Y}, p, q, 0, 2 * kPi), true);
      }
    } else if (auto* poly = FastCast<TciDXFPolyline>(e)) {
      drawnLine_ = true;
      ConvertPolyline(*poly);
    } else if (auto* spline = FastCast<TciDXFSpline>(e)) {
      // Splines, helices and leaders' paths: their flattened outline.
      const auto& pts = spline->PolyPoints;
      for (std::size_t i = 1; i < pts.size(); ++i) Line(At(pts[i - 1]), At(pts[i]));
    } else if (auto* text = FastCast<TciDXFText>(e)) {
      if (auto* shape = FastCast<TciDXFShape>(e)) {
        // A shape's glyph: its strokes from the drawing's shape files.
        for (const auto& run : ShapeOutline(settings_.Fonts, conv_, *shape))
          for (std::size_t i = 1; i < run.size(); ++i) Line(At(run[i - 1]), At(run[i]));
        return;
      }
      if (auto* attdef = FastCast<TciDXFAttdef>(e); attdef && attdef->GetEntType() == ekAttdef && !rec_.Insert) {
        // A definition of the drawing itself, outside any insert: told
        // as File > Open tells it, not drawn.
        Tell("ATTDEF");
        return;
      }
      if (auto* attdef = FastCast<TciDXFAttdef>(e)) {
        // $ATTMODE: 0 shows no attribute, 2 all of them, 1 those not
        // flagged invisible.
        const TciAttributeMode mode = conv_ ? conv_->HeadVars.AttMode : attNormal;
        if (mode == attDisable || (mode != attEnable && attdef->IsInvisible())) return;
        // In an insert, a definition whose value the insert holds gives way
        // to that attribute (constant ones stay).
        if (attdef->GetEntType() == ekAttdef && rec_.Insert && !(attdef->GetFlags() & 2))
          for (int i = 0; i < rec_.Insert->GetCount(); ++i)
            if (auto* a = FastCast<TciDXFAttrib>(rec_.Insert->GetEntity(i)); a && a->Tag == attdef->Tag)
              return;
      }
      const TFPoint ext = text->GetExtrusion();
      auto world = [&](const TFPoint& p) { return Extruded(ext) ? ExtrutionFPoint(p, ext) : p; };
      // Placed by its alignment, slanted by its oblique angle.
      const std::string shown = ReplaceCadTextCodes(Text(text->Text));
      const PlacedTextStart t =
          PlaceTextStart(text->Point.X, text->Point.Y, text->HasPoint1(), text->Point1.X, text->Point1.Y,
                         text->Rotation * kPi / 180, text->Height, text->HAlign, text->VAlign, shown.size());
      AddPlacedText(world, {t.X, t.Y, text->Point.Z}, t.Angle * 180 / kPi, t.Height, shown,
                    text->Oblique != 0);
    } else if (auto* mtext = FastCast<TciDXFMText>(e)) {
      if (auto* tolerance = FastCast<TciDXFTolerance>(e)) ConvertFrames(*tolerance);
      else ConvertMText(*mtext);
    } else if (auto* area = FastCast<TciCADPolyPolygon>(e)) {
      ConvertArea(*area);
    } else {
      CountLeftOut(*e);
    }
  }

  // An entity of a kind the conversion above does not take, told by its
  // DXF name. Inserts without their block, viewports and the marks of a
  // polyline's or an insert's end draw nothing of their own; an entity
  // whose parts the walk offers next (a proxy's graphics) comes in by
  // them.
  void CountLeftOut(const cadlib::TciDXFEntity& e) {
    using namespace cadlib;
    std::string kind;
    switch (e.GetEntType()) {
      case ekInsert: case ekViewport: case ekVertex: case ekSeqEnd: case ekXRef: case ekGroup: return;
      case ekImage: kind = "IMAGE"; break;
      case ekWipeout: kind = "WIPEOUT"; break;
      case ekOle2Frame: kind = "OLE2FRAME"; break;
      default:
        if (e.GetCount() > 0) return;
        kind = e.EntName();
        if (kind == "PROXY") kind = "ACAD_PROXY_ENTITY";
        break;
    }
    Tell(kind);
  }

  // The kinds the reader made nothing of in an insert's block, once for
  // every placing of it (the walk ends each placing here).
  void TellBlockLeftOut(const cadlib::TciDXFEntity& e) {
    using namespace cadlib;
    if (!conv_ || e.GetEntType() != ekInsert) return;
    for (const TciDXFInsert* i = rec_.Insert; i; i = i->OuterInsert())
      if (!i->GetVisibility()) return;
    if (!e.GetVisibility()) return;
    const auto it = conv_->BlockLeftOutKinds.find(static_cast<const TciDXFInsert&>(e).GetBlock());
    if (it == conv_->BlockLeftOutKinds.end()) return;
    for (const auto& [kind, count] : it->second)
      for (long i = 0; i < count; ++i) Tell(kind);
  }

  // One more entity of that kind left out (or in part), for the message.
  void Tell(const std::string& kind) {
    for (PanelNotRead& n : notRead_)
      if (n.Kind == kind) {
        ++n.Count;
        return;
      }
    notRead_.push_back({kind, 1});
  }

 public:
  std::vector<PanelNotRead> TakeNotRead() { return std::move(notRead_); }

 private:

  // A polyline: its straight segments as lines between the points of the
  // outline (world coordinates), each bulge segment as one arc (an
  // elliptic arc under an insert scaled unevenly) instead of the chords
  // the library flattened it into. Polyface and mesh vertices are no
  // chain.
  void ConvertPolyline(const cadlib::TciDXFPolyline& poly) {
    using namespace cadlib;
    if (poly.GetIsPolyFaceMesh() || poly.GetIsPolygonMesh()) return;
    const auto& pts = poly.PolyPoints;
    if (pts.size() < 2) return;
    // The path comes in; its widths do not, and are told as File > Open
    // tells them.
    if (poly.HasWidth()) Tell("POLYLINE width");
    // The outline holds one piece per vertex: one point, or the points of
    // its bulge arc (from the vertex to the next one, both included).
    const std::vector<int>& counts = poly.PointsCounts();
    std::vector<char> inArc(pts.size(), 0);  // segment i -> i + 1 is a chord of an arc
    const bool byVertex = int(counts.size()) == poly.GetCount();
    const TFPoint ext = poly.GetExtrusion();
    const bool extruded = poly.IsExtrudedPolyline();
    // The plane's axes in world coordinates.
    auto plane = [&](double x, double y) {
      if (!extruded) return TFPoint{x, y, 0};
      const TFPoint o = ExtrutionFPoint({0, 0, 0}, ext), q = ExtrutionFPoint({x, y, 0}, ext);
      return TFPoint{q.X - o.X, q.Y - o.Y, q.Z - o.Z};
    };
    std::size_t at = 0;
    for (std::size_t i = 0; byVertex && i < counts.size() && at < pts.size(); ++i) {
      const int k = counts[i];
      if (k <= 0) continue;
      const TciDXFVertex* v = poly.GetVertex(int(i));
      if (k > 1 && v && v->HasBulge() && at + std::size_t(k) <= pts.size()) {
        const TciDXFVertex* next = poly.GetVertex(int(i + 1 < counts.size() ? i + 1 : 0));
        if (next && AddBulgeArc(v->Point, next->Point, v->GetBulge(), pts[at], plane))
          for (std::size_t j = at; j + 1 < at + std::size_t(k); ++j) inArc[j] = 1;
      }
      at += std::size_t(k);
    }
    for (std::size_t i = 1; i < pts.size(); ++i)
      if (!inArc[i - 1]) Line(At(pts[i - 1]), At(pts[i]));
    const TFPoint &first = pts.front(), &last = pts.back();
    if (poly.GetClosed() && (first.X != last.X || first.Y != last.Y)) Line(At(last), At(first));
  }

  // The arc of a bulge from P to Q (the polyline's own plane), its start
  // at the world point START; false when the segment makes no arc.
  template <class Plane>
  bool AddBulgeArc(const TFPoint& p, const TFPoint& q, double bulge, const TFPoint& start,
                   const Plane& plane) {
    const double dx = q.X - p.X, dy = q.Y - p.Y, chord = std::hypot(dx, dy);
    if (!std::isfinite(bulge) || !(chord > 0) || !std::isfinite(chord)) return false;
    const double sweep = 4 * std::atan(bulge);  // counter-clockwise when positive
    const double half = std::sin(std::fabs(sweep) / 2);
    if (!(half > 0)) return false;
    const double r = chord / (2 * half);
    // From P the centre lies off the chord by (pi - |sweep|) / 2, to the
    // left for a counter-clockwise arc.
    const double turn = (sweep > 0 ? 1 : -1) * (kPi - std::fabs(sweep)) / 2;
    const double ux = dx / chord, uy = dy / chord;
    const double cx = r * (ux * std::cos(turn) - uy * std::sin(turn));
    const double cy = r * (ux * std::sin(turn) + uy * std::cos(turn));
    // The centre and the axes in world coordinates, from P's world point.
    const TFPoint toCentre = plane(cx, cy), ax = plane(r, 0), ay = plane(0, r);
    const TFPoint centre{start.X + toCentre.X, start.Y + toCentre.Y, start.Z + toCentre.Z};
    const TFPoint c = At(centre);
    const TFPoint px = At({centre.X + ax.X, centre.Y + ax.Y, centre.Z + ax.Z});
    const TFPoint py = At({centre.X + ay.X, centre.Y + ay.Y, centre.Z + ay.Z});
    double t1 = std::atan2(-cy, -cx);  // the angle of P about the centre
    double t2 = t1 + sweep;
    if (sweep < 0) std::swap(t1, t2);
    Curve(FromConjugate({c.X, c.Y}, {px.X - c.X, px.Y - c.Y}, {py.X - c.X, py.Y - c.Y}, t1, t2), false);
    return true;
  }

  // A text at its start point: the base line and the height through the
  // plane and the matrix (a scaled insert scales its texts, a turned one
  // turns them).
  template <class World>
  void AddPlacedText(const World& world, const TFPoint& o, double rotation, double height,
                     const std::string& s, bool slanted = false) {
    const TFPoint p = At(world(o));
    const double a = rotation * kPi / 180;
    auto dir = [&](double dx, double dy) {
      const TFPoint q = At(world({o.X + dx, o.Y + dy, o.Z}));
      return Vec{q.X - p.X, q.Y - p.Y};
    };
    const Vec base = dir(std::cos(a), std::sin(a));
    const Vec up = dir(-std::sin(a), std::cos(a));
    TakeLayer();
    if (base.X * up.Y - base.Y * up.X < 0) {
      // Mirrored (an insert of a negative scale): a text element reads one
      // way only, so it fills the mirrored text's box from its far end,
      // on the same side of the base line (the element's own measure,
      // half the height per byte).
      const double w = 0.5 * height * double(s.size());
      doc_.AddText(pen_, p.X + base.X * w, p.Y + base.Y * w, std::atan2(-base.Y, -base.X), height * Length(up), s,
                   settings_.FontName, slanted ? 1 : 0, 0);
      return;
    }
    doc_.AddText(pen_, p.X, p.Y, std::atan2(base.Y, base.X), height * Length(up), s,
                 settings_.FontName, slanted ? 1 : 0, 0);
  }

  // A multi-line text becomes one multi-line text element: its lines of
  // plain text at one pitch of the height, placed by the attachment on
  // the program's own measure of a line (half the height per byte).
  void ConvertMText(const cadlib::TciDXFMText& m) {
    std::vector<std::string> lines = MTextPlainLines(m.Text);
    bool utf8Lines = unicode_;
    const bool decode = !unicode_ && NeedsDecoding(m.Text, codePage_);
    if (m.IsLaidOut() && !decode) {
      // Measured in its font: the lines as the layout broke them at the
      // reference width.
      lines = LaidOutLines(m.GetLayout());
    } else if (decode) {
      // The format codes write the characters of their escapes as UTF-8:
      // the contents are parsed as UTF-8 throughout.
      lines = MTextPlainLines(CodePageToUtf8(m.Text, codePage_));
      utf8Lines = true;
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    if (lines.empty() || m.Height <= 0) return;
    std::string joined;
    std::size_t longest = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::string line = ReplaceCadTextCodes(CadTextToCp932(lines[i], utf8Lines ? 65001 : codePage_));
      longest = std::max(longest, line.size());
      if (i) joined += "\r\n";
      joined += line;
    }
    // Corners in the text's own axes (the insertion point at the origin).
    const double h = m.Height, width = 0.5 * h * double(longest), depth = h * double(lines.size());
    const int column = (m.Attach - 1) % 3, row = (m.Attach - 1) / 3;
    const double left = -width * 0.5 * column, top = depth * 0.5 * row;
    const double a = m.GetAngle() * kPi / 180;
    const TFPoint ext = m.GetExtrusion();
    // The insertion point is a world point; the offsets run along the
    // text's axes in its plane.
    auto planeVector = [&](double dx, double dy) {
      TFPoint v{dx * std::cos(a) - dy * std::sin(a), dx * std::sin(a) + dy * std::cos(a), 0};
      if (!Extruded(ext)) return v;
      const TFPoint o = ExtrutionFPoint({0, 0, 0}, ext), q = ExtrutionFPoint(v, ext);
      return TFPoint{q.X - o.X, q.Y - o.Y, q.Z - o.Z};
    };
    const TFPoint off = planeVector(left, top), ux = planeVector(1, 0), uy = planeVector(0, 1);
    const TFPoint corner{m.Point.X + off.X, m.Point.Y + off.Y, m.Point.Z + off.Z};
    const TFPoint p = At(corner);
    auto through = [&](const TFPoint& v) {
      const TFPoint q = At({corner.X + v.X, corner.Y + v.Y, corner.Z + v.Z});
      return Vec{q.X - p.X, q.Y - p.Y};
    };
    const Vec base = through(ux), up = through(uy);
    TakeLayer();
    doc_.AddMultiText(pen_, p.X, p.Y, std::atan2(base.Y, base.X), h * Length(up), joined,
                      settings_.FontName, std::uint8_t(column), 0, 0);
  }

  // The lines of a laid-out text: its runs by line, left to right (a
  // stack as its two parts about a slash), blanks at the ends dropped.
  static std::vector<std::string> LaidOutLines(const cadlib::TciMTextLayout& layout) {
    std::vector<std::vector<const cadlib::TciMTextPlacedRun*>> byLine(
        std::size_t(std::max(layout.LineCount, 0)));
    for (const auto& r : layout.Runs)
      if (r.Line >= 0 && std::size_t(r.Line) < byLine.size()) byLine[std::size_t(r.Line)].push_back(&r);
    std::vector<std::string> lines;
    for (auto& runs : byLine) {
      std::stable_sort(runs.begin(), runs.end(),
                       [](const auto* a, const auto* b) { return a->X < b->X; });
      std::string line;
      cadlib::TciDXFTextPos before = cadlib::csNone;
      for (const auto* r : runs) {
        // The lower part of a stack after its upper part: "/" for a
        // fraction, a blank under "^".
        if (!line.empty() && (r->Stack == cadlib::csDenominator || r->Stack == cadlib::csDivLow))
          line += before == cadlib::csIndexes ? " " : "/";
        line += r->Text;
        before = r->Stack;
      }
      const std::size_t first = line.find_first_not_of(' '), last = line.find_last_not_of(' ');
      lines.push_back(first == std::string::npos ? std::string() : line.substr(first, last - first + 1));
    }
    return lines;
  }

  // A tolerance: the frames the layout drew (rectangles round the rows,
  // lines between the cells) and the cells' texts at their base lines.
  void ConvertFrames(const cadlib::TciDXFTolerance& t) {
    using namespace cadlib;
    if (!t.IsLaidOut()) return;  // not measured: nothing knows its frames
    const TFMatrix own = t.GetTextMatrix();
    auto world = [&](double x, double y) { return At(FPointXMat({x, y, 0}, own)); };
    for (const TciMTextStroke& s : t.GetLayout().Strokes) Line(world(s.A.X, s.A.Y), world(s.B.X, s.B.Y));
    for (const TciMTextPlacedRun& r : t.GetLayout().Runs) {
      const std::string text = ReplaceCadTextCodes(Text(r.Text));
      if (text.find_first_not_of(' ') == std::string::npos) continue;
      const TFPoint p = world(r.X, r.Y), x = world(r.X + 1, r.Y), y = world(r.X, r.Y + 1);
      TakeLayer();
      doc_.AddText(pen_, p.X, p.Y, std::atan2(x.Y - p.Y, x.X - p.X),
                   r.Format.Height * Length({y.X - p.X, y.Y - p.Y}), text, settings_.FontName, 0, 0);
    }
  }

  // Hatches: the pattern's strokes as one hatching element; a solid fill
  // as its boundary loops and one hatching element filling them; a hatch
  // whose pattern gave no strokes as its boundary loops.
  void ConvertArea(const cadlib::TciCADPolyPolygon& area) {
    using namespace cadlib;
    // The walk composed the area's own plane into the record.
    const TFMatrix& m = rec_.Matrix;
    auto at = [&](double x, double y) { return FPointXMat({x, y, 0}, m); };
    auto* hatch = dynamic_cast<const TciCADHatch*>(&area);
    if (hatch && !hatch->Strokes().empty()) {
      tgP2Array segments;
      const auto& s = hatch->Strokes();
      segments.reserve(s.size() / 2);
      for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        const TFPoint a = at(s[i].X, s[i].Y), b = at(s[i + 1].X, s[i + 1].Y);
        segments.push_back({a.X, a.Y, b.X, b.Y});
      }
      TakeLayer();
      doc_.AddHatch(pen_, lineType_, 1, segments, 0);
      return;
    }
    // A pattern past the limits of one hatch comes in as its outline; the
    // pattern left out is told by its name and the limit it met.
    if (hatch && !hatch->LimitMessage().empty())
      Tell("HATCH " + Text(hatch->GetHatchName()) + " (" + hatch->LimitMessage() + ")");
    std::vector<std::vector<Vec>> loops;
    for (int i = 0; i < area.PolygonCount(); ++i) {
      const TF2DPointList* loop = area.Polygon(i);
      if (!loop) continue;
      std::vector<Vec>& world = loops.emplace_back();
      for (int j = 0; j < loop->Count(); ++j) {
        const TF2DPoint a = loop->GetItem(j);
        const TFPoint p = at(a.X, a.Y);
        world.push_back({p.X, p.Y});
        if (j > 0) Line(at(loop->GetItem(j - 1).X, loop->GetItem(j - 1).Y), p);
      }
    }
    // A solid fill (a gradient's too) is filled by parallel lines as well.
    if (!area.GetSolidFill()) return;
    tgP2Array fill = EvenOddFill(loops);
    if (fill.empty()) return;
    TakeLayer();
    doc_.AddHatch(pen_, 0, 1, fill, 0);
  }


 public:
  // Level lines across the loops by the even-odd rule (an island inside an
  // outer loop stays empty): `EvenOddFillLines`.
  static tgP2Array EvenOddFill(const std::vector<std::vector<Vec>>& loops) {
    std::vector<std::vector<std::pair<double, double>>> points;
    for (const auto& loop : loops) {
      points.emplace_back();
      for (const Vec& v : loop) points.back().emplace_back(v.X, v.Y);
    }
    return EvenOddFillLines(points);
  }

 private:
  TMDIChild& doc_;
  bool useLayers_;
  const PanelImportSettings& settings_;
  cadlib::TciCADIterate rec_;
  ImportLayers layers_;
  std::int32_t keepLayer_;
  int pen_ = 0;
  int lineType_ = 0;
  std::string layerName_;
  bool layerTaken_ = true;
  bool layerHidden_ = false;
  bool drawnLine_ = false;  // the entity is a line or polyline of the drawing
  std::vector<double> shortLines_;  // lengths of the refused lines
  double x0_ = HUGE_VAL, y0_ = HUGE_VAL, x1_ = -HUGE_VAL, y1_ = -HUGE_VAL;  // of the lines
  bool unicode_ = false;
  int codePage_ = 0;
  cadlib::TciDXFConverter* conv_ = nullptr;
  std::vector<PanelNotRead> notRead_;
};

}  // namespace



std::string CadTextToCp932(const std::string& text, int codePage) {
  return cadlib::DxfTextToPage(text, codePage);
}

std::string ReplaceCadTextCodes(std::string text) {
  const std::pair<const char*, std::string> codes[] = {{"%%c", platform::Jp("φ")},
                                                       {"%%d", platform::Jp("°")},
                                                       {"%%p", platform::Jp("±")},
                                                       {"%%%", "%"}};
  for (const auto& [code, with] : codes)
    for (std::size_t at = text.find(code); at != std::string::npos;
         at = text.find(code, at + with.size()))
      text.replace(at, 3, with);
  return text;
}




namespace {

// The status bar's prompt panel shows how far the reading of a drawing has
// come, and is emptied when it is done.
void ShowLoadingProgress(cadlib::TciCADImage& image) {
  image.OnProgress = [](cadlib::TciCADImage&, cadlib::TciProgressStage, int percent, const std::string&) {
    MainWindowSeams& seams = WindowSeams();
    if (!seams.SetStatusText) return;
    seams.SetStatusText(1, OwnLangText(0xF10130, "図面を読み込んでいます") + " " + std::to_string(percent) + "%");
    platform::ProcessPaintMessages();
  };
}

}  // namespace

std::unique_ptr<cadlib::TciCADImage> LoadCadImage(const std::string& path) {
  std::unique_ptr<cadlib::TciCADImage> image = cadlib::CreateCADImageFor(path);
  ShowLoadingProgress(*image);
  struct Done {
    cadlib::TciCADImage& image;
    ~Done() {
      image.OnProgress = nullptr;
      if (WindowSeams().SetStatusText) WindowSeams().SetStatusText(1, "");
    }
  } done{*image};
  // A DWG drawing of release 2000 and before is read into some 16 bytes of
  // memory a byte of file (the outlines of its arcs above all): that much of
  // the heap's fresh pages is mapped at once, far cheaper than a fault a page
  // (at most 16 MiB, so that an over-estimate leaves little behind). A file
  // of release 2004 and later is compressed pages and what else it carries
  // (a preview bitmap, images), often far more than its drawing: 4 bytes a
  // byte for the file and its decoded pages, and the reader maps what the
  // rest takes once it knows the drawing's decoded size (cadlib::LoadDWG).
  std::string ext = platform::ExtractFileExt(path);
  for (char& c : ext) c = char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (ext == ".DWG") {
    const std::string file = platform::ResolvePath(path);
    struct stat st {};
    char version[7] = {};
    if (FILE* f = std::fopen(file.c_str(), "rb")) {
      if (std::fread(version, 1, 6, f) != 6) version[0] = 0;
      std::fclose(f);
    }
    const bool sectioned = std::string_view(version, 4) == "AC10" && std::string_view(version + 4, 2) >= "18";
    const std::size_t bytesPerFileByte = sectioned ? 4 : 16, most = std::size_t{16} << 20;
    if (::stat(file.c_str(), &st) == 0 && st.st_size > 0)
      platform::PopulateHeap(std::min(std::size_t(st.st_size) * bytesPerFileByte, most));
  }
  image->LoadFromFile(path);
  return image;
}

namespace {

// A path as the drawing names it, in the program's page.
std::string Cp932Path(const std::string& path) { return CadTextToCp932(path, 65001); }

// Texts of the drawing and of the references' drawings read with it.
void MeasureWithReferences(cadlib::TciDXFConverter* conv, cadlib::TciSHXFontList* fonts, int depth = 0) {
  cadlib::MeasureTexts(conv, fonts);
  if (depth >= cadlib::cnstMaxXRefNesting) return;
  for (cadlib::TciDXFXref* x : conv->XRefs)
    if (x && x->XConverter() && x->XConverter() != conv) MeasureWithReferences(x->XConverter(), fonts, depth + 1);
}

}  // namespace

// The CAD library's reasons in the window's language: those it names are
// told as such; every other text the readers raise means a file whose
// contents do not hold together, and is told as a damaged file.
std::string CadErrorText(const std::string& what) {
  if (what == "There are no W2D files in this DWF package")
    return OwnLangText(0xF10100, "このDWFパッケージには図面（W2D/W3D）がありません（XPSのページだけのDWFxは読めません）。");
  if (what == cadlib::kDWFNoDirectoryText || what == "Cannot unpack stream")
    return OwnLangText(0xF10110, "DWFファイルが壊れています（ZIPの目次が見つかりません。途中で切れたファイルかもしれません）。");
  if (what == "Invalid DWF data") return OwnLangText(0xF10120, "DWFファイルのデータが壊れています（図面を展開できません）。");
  // A DWG whose maps lie past its end.
  if (what == "DWG file is cut short") return OwnLangText(0x4F0A0, "ファイルが途中で終わっているため読み込めませんでした。");
  if (what == "Encrypted DWG files cannot be read" || what == "Encrypted by password")
    return OwnLangText(0x4F0B0, "パスワードで保護されたファイルは読み込めません。");
  // A DXF text whose values do not hold together: the line it stopped at.
  if (what.rfind("DXF read error on line ", 0) == 0) {
    const std::size_t from = std::string_view("DXF read error on line ").size();
    const std::size_t to = what.find_first_not_of("0123456789", from);
    return OwnLangText(0x4F100, "ファイルが壊れているため読み込めませんでした。行 :") + " " +
           what.substr(from, (to == std::string::npos ? what.size() : to) - from);
  }
  if (what == "std::bad_alloc" || what.rfind("Out of memory", 0) == 0)
    return OwnLangText(0x4F110, "メモリが足りないため読み込めませんでした。");
  // The file was there when it was chosen and could not be opened for
  // reading when the library came to it.
  if (what.rfind("Cannot open file", 0) == 0 || what.rfind("Cannot open", 0) == 0)
    return OwnLangText(0x4F0C0, "ファイルを開けないため読み込めませんでした。");
  // A DWG of a release the reader does not know: the release named, in
  // the window's language.
  for (const auto& [head, id, text] :
       {std::tuple<std::string_view, int, const char*>{
            "Unsupported new DWG version ID:", 0xF11000,
            "このDWGファイルの版には対応していません（読み込めるのは2013形式までのDWGです。2018形式以降は読み込めません）。版："},
        {"Unsupported old DWG version ID:", 0xF11010, "このDWGファイルの版には対応していません（知らない古い版です）。版："}})
    if (what.rfind(head, 0) == 0) {
      std::string version = what.substr(head.size());
      version.erase(0, version.find_first_not_of(" \""));
      if (const std::size_t end = version.find('"'); end != std::string::npos) version.erase(end);
      for (char& c : version)
        if (c < 0x20 || c > 0x7E) c = '?';  // the file's bytes, whatever they are
      std::string release;
      if (version == "AC1032") release = platform::Jp("（AutoCAD 2018以降）");
      return OwnLangText(id, text) + version + release;
    }
  return OwnLangText(0x4F000, "ファイルが壊れているため読み込めませんでした。");
}

namespace {

// What a DWG file read in part says: its sections that fail their checksum
// and the count of objects that fail their CRC, in the window's language.
std::string DamageNoteText(const std::string& comment) {
  std::string text = OwnLangText(0x4F0D0, "ファイルの一部が壊れています。壊れていない所を読み込みました。");
  std::string_view rest = std::string_view(comment).substr(comment.find(':') + 1);
  while (!rest.empty()) {
    const std::size_t end = rest.find(';');
    std::string_view part = rest.substr(0, end);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (const std::size_t at = part.find(" FAILS ITS CHECKSUM"); at != std::string_view::npos)
      text += "\n" + OwnLangText(0x4F0E0, "検査値の合わない区分：") + std::string(part.substr(0, at));
    else if (part.find(" IS DAMAGED") != std::string_view::npos)
      text += "\n" + OwnLangText(0x4F0E0, "検査値の合わない区分：") + std::string(part.substr(0, part.find(' ')));
    else if (const std::size_t n = part.find(" OBJECT"); n != std::string_view::npos)
      text += "\n" + OwnLangText(0x4F0F0, "検査値の合わない図形：") + std::string(part.substr(0, n)) +
              platform::Jp("個");
  }
  return text;
}

}  // namespace

std::shared_ptr<const cadlib::TciCADImage> ReadCadImage(const std::string& path, std::string& error) {
  error.clear();
  try {
    return LoadCadImage(path);
  } catch (const std::exception& e) {
    error = CadErrorText(e.what());
  }
  return nullptr;
}

bool CadImageCutShort(const cadlib::TciCADImage& image) { return image.CutShort; }

cadlib::TciSHXFontList* CadImportFonts(const std::string& folder) {
  static std::unique_ptr<cadlib::TciSHXFontList> fonts;
  static std::string loaded;
  if (!fonts || loaded != folder) {
    fonts = std::make_unique<cadlib::TciSHXFontList>(folder, "simplex.shx");
    loaded = folder;
  }
  return fonts.get();
}

namespace {

// The fonts a drawing's texts and shapes are measured and drawn with: the
// folders its own SHX search path puts first (the folder of its file:
// fonts shipped beside a drawing), then those of the program's fonts.
// Without folders of its own the program's fonts serve as they are.
cadlib::TciSHXFontList* DrawingFonts(const cadlib::TciCADImage& image, cadlib::TciSHXFontList* program) {
  cadlib::TciDXFConverter* conv = image.Converter();
  if (!program || !conv || image.SHXFolders().empty()) return program;
  std::string path;
  cadlib::TciStringList& own = conv->GetSHXFonts()->GetSearchPath();
  for (int i = 0; i < own.Count(); ++i) path += own.Get(i) + ";";
  cadlib::TciStringList& shipped = program->GetSearchPath();
  for (int i = 0; i < shipped.Count(); ++i) path += shipped.Get(i) + ";";
  static std::unique_ptr<cadlib::TciSHXFontList> fonts;
  static std::string loaded;
  if (!fonts || loaded != path) {
    fonts = std::make_unique<cadlib::TciSHXFontList>(path, program->GetDefaultFontName());
    loaded = path;
  }
  return fonts.get();
}

}  // namespace

PanelImportResult ImportCadImage(TMDIChild& doc, const cadlib::TciCADImage& image, const std::string& path,
                                 bool useLayers, const PanelImportSettings& settings) {
  BeginImport(doc, path, useLayers);
  // Texts measured in their fonts: multi-line texts break at their widths,
  // tolerances get their frames, as the previews show them.
  PanelImportSettings own = settings;
  own.Fonts = DrawingFonts(image, settings.Fonts);
  if (own.Fonts && image.Converter()) MeasureWithReferences(image.Converter(), own.Fonts);
  CadImporter importer(doc, useLayers, own);
  importer.Walk(image);
  EndImport(doc, useLayers, settings);
  // What was read stays; the user is told the file is damaged (objects
  // that fail their CRC, sections that fail their checksum).
  if (image.Comment.rfind("DWG FILE DAMAGED", 0) == 0)
    platform::MessageBox(path + "\n" + DamageNoteText(image.Comment), MainState().TitleText, platform::MB_ICONWARNING);
  // Lines too short for the drawing are told with their count.
  if (const long shortLines = importer.ShortLines(); shortLines > 0)
    platform::MessageBox(path + "\n" + OwnLangText(0xF11100, "次の図形は読み込んでいません（種類: 数）。") + "\n" +
                             ShortLinesKind() + ": " + std::to_string(shortLines),
                         MainState().TitleText, platform::MB_ICONWARNING);
  // References whose file was not read are told once, after the import of
  // the rest.
  if (const std::string told = CadXRefProblems(image); !told.empty())
    platform::MessageBox(path + "\n" + told, MainState().TitleText, platform::MB_ICONWARNING);
  // Inserts past the bound of one walk (arrays of arrays that stand for
  // more entities than a drawing can hold) were passed over: the drawing
  // is not whole.
  if (const cadlib::TciDXFConverter* conv = image.Converter(); conv && conv->InsertWalkStops > 0)
    platform::MessageBox(path + "\n" +
                             OwnLangText(0xF10160, "ブロックの展開が多すぎるため、一部のブロック挿入を読み込んでいません。"),
                         MainState().TitleText, platform::MB_ICONWARNING);
  PanelImportResult result{importer.TakeNotRead()};
  // Entities the reading made nothing of (no class in the library's model)
  // are told by their kind as those the walk left out.
  if (const cadlib::TciDXFConverter* conv = image.Converter())
    for (const auto& left : conv->LeftOutKinds) {
      const std::string& kind = left.first;
      auto it = std::find_if(result.NotRead.begin(), result.NotRead.end(),
                             [&](const PanelNotRead& n) { return n.Kind == kind; });
      if (it == result.NotRead.end()) result.NotRead.push_back({kind, left.second});
      else it->Count += left.second;
    }
  return result;
}

bool CadImportBrings(std::string_view dxfKind) {
  // The kinds ConvertEntity turns into elements whatever else the file
  // holds (3DLINE, TRACE and 3DFACE as the solid's edges; HELIX and LEADER
  // as splines; MLINE through its block; MPOLYGON as a hatch). Left out
  // here: an ATTDEF of the drawing itself shows only its default value,
  // mostly empty; a SHAPE needs its shape file among the fonts; an
  // ACAD_TABLE needs the block the writing program made for it.
  static constexpr std::string_view kBrought[] = {
      "LINE", "3DLINE", "SOLID", "TRACE", "3DFACE", "POINT", "CIRCLE", "ARC", "ELLIPSE", "POLYLINE",
      "LWPOLYLINE", "SPLINE", "HELIX", "LEADER", "MLINE", "HATCH", "MPOLYGON", "ATTRIB", "TEXT",
      "MTEXT", "TOLERANCE"};
  return std::find(std::begin(kBrought), std::end(kBrought), dxfKind) != std::end(kBrought);
}

std::string CadXRefProblems(const cadlib::TciCADImage& image) {
  cadlib::TciDXFConverter* conv = image.Converter();
  if (!conv) return {};
  return XRefProblemsText(conv->XRefNotFound, conv->XRefCycles);
}

std::string XRefProblemsText(const std::vector<std::string>& notFound, const std::vector<std::string>& refused) {
  std::string text;
  auto list = [&text](int id, const char* fallback, const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    if (!text.empty()) text += "\n";
    text += OwnLangText(id, fallback);
    for (const std::string& p : paths) text += "\n  " + Cp932Path(p);
  };
  list(0xF10140, "外部参照のファイルが見つからないか読めません：", notFound);
  list(0xF10150, "外部参照が自分自身を参照しているため読み込みません：", refused);
  return text;
}

PanelImportResult ImportCadImage(TMDIChild& doc, const std::string& path, bool useLayers,
                                 const PanelImportSettings& settings) {
  std::unique_ptr<cadlib::TciCADImage> image = LoadCadImage(path);
  return ImportCadImage(doc, *image, path, useLayers, settings);
}

}  // namespace qz
