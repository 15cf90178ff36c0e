#include "render/pdf_export.h"

#include <hb-subset.h>
#include <hpdf.h>
#include <hpdf_utils.h>
#include <libdeflate.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <numbers>
#include <string>
#include <vector>

#include "document/mdi_child.h"
#include "files/title_frame_file.h"
#include "platform/binary_stream.h"
#include "platform/bitmap.h"
#include "platform/jpeg_codec.h"
#include "platform/dialogs.h"
#include "platform/font_map.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/text_cp932.h"
#include "render/display_list.h"
#include "render/element_expansions.h"
#include "document/curve_spans.h"
#include "render/screen_primitives.h"

namespace qz {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kPointMm = 25.4 / 72;
// libdeflate level of the page content (1 fastest, 12 smallest).
constexpr int kContentDeflateLevel = 1;

void OnHpdfError(HPDF_STATUS, HPDF_STATUS, void* user) {
  // The first error is kept on the document (HPDF_GetError); nothing to do.
  (void)user;
}

std::string Fmt(const char* f, double a) {
  char b[64];
  std::snprintf(b, sizeof b, f, a);
  return b;
}

// A file in memory that the PDF library opens by name: libharu 2.3 loads a
// TrueType font from a file only, and reads the font data again when it
// saves the document, so the file stays open until the document is freed.
// Nothing is written to disk, and nothing is left behind however the
// process ends.
class MemoryFile {
 public:
  MemoryFile() = default;
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  ~MemoryFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Fill(const std::string& bytes) {
    fd_ = ::memfd_create("qz-pdf-font", MFD_CLOEXEC);
    if (fd_ < 0) return false;
    for (std::size_t done = 0; done < bytes.size();) {
      const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }
  std::string Path() const { return "/proc/self/fd/" + std::to_string(fd_); }

 private:
  int fd_ = -1;
};

// A face the page's texts are written in: the characters they use, and
// the font that holds their glyphs in the document.
struct PdfFace {
  hb_set_t* chars = nullptr;
  HPDF_Font font = nullptr;
  bool utf8 = false;  // an embedded TrueType font takes its text in UTF-8
  std::unique_ptr<MemoryFile> file;  // its subset, read again when the document is saved
};

class PdfWriter {
 public:
  PdfWriter(TMDIChild& w, const PrintSettings& s, std::vector<std::string>* trace)
      : w_(w), s_(s), trace_(trace) {}

  HPDF_Doc doc = nullptr;
  HPDF_Page page = nullptr;
  double mmPerPoint = kPointMm;

  using Face = PdfFace;
  // By face name (CP932); the settings' face is the standard one.
  std::map<std::string, Face> faces;
  std::string standardFace;
  // The face of the texts being written: a text's own, else the standard.
  std::string face;
  void UseFace(std::string_view name) { face.assign(name.empty() ? std::string_view(standardFace) : name); }
  const Face& Current() const {
    const auto f = faces.find(face);
    return f != faces.end() && f->second.font ? f->second : faces.at(standardFace);
  }
  ~PdfWriter() {
    for (auto& [name, f] : faces) hb_set_destroy(f.chars);
  }

  // Text in the current font's encoding.
  std::string Encoded(const std::string& cp932) const {
    return Current().utf8 ? platform::Cp932ToUtf8(cp932) : cp932;
  }

  // While set, a pass over the page only gathers the characters of the
  // texts it would write, face by face (each embedded font keeps the
  // glyphs of those alone), and draws nothing.
  bool gather = false;
  void Gather(std::string_view cp932) {
    Face& f = faces[face];
    if (!f.chars) f.chars = hb_set_create();
    const std::string u = platform::Cp932ToUtf8(cp932);
    for (std::size_t i = 0; i < u.size();) {
      const unsigned char c = static_cast<unsigned char>(u[i]);
      const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      std::uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1Fu) : n == 3 ? (c & 0x0Fu) : (c & 0x07u);
      for (int k = 1; k < n && i + static_cast<std::size_t>(k) < u.size(); ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(u[i + static_cast<std::size_t>(k)]) & 0x3Fu);
      hb_set_add(f.chars, cp);
      i += static_cast<std::size_t>(n);
    }
  }

  const tgPage& Page() const { return w_.Pages[static_cast<std::size_t>(w_.CurrentPage)]; }
  double S() const { return Page().DrawScale; }

  bool Tracing() const { return trace_ != nullptr; }
  void Trace(std::string line) {
    if (trace_) trace_->push_back(std::move(line));
  }

  void ToPdf(double x, double y, double& X, double& Y) const {
    X = (x - Page().FrameX) * S() / mmPerPoint;
    Y = (y - Page().FrameY) * S() / mmPerPoint;
  }

  void Pen(int lineType, int width) {
    static const HPDF_UINT16 k1[] = {7, 3}, k2[] = {4, 4}, k3[] = {8, 5, 2, 5}, k4[] = {8, 5, 2, 5, 2, 5},
                             k5[] = {8, 5, 2, 5, 2, 5, 2, 5};
    static const HPDF_UINT16* kDash[] = {nullptr, k1, k2, k3, k4, k5};
    static const HPDF_UINT kCount[] = {0, 2, 2, 4, 6, 8};
    if (gather) return;
    // The page keeps its dash and width: only changes are written.
    if (lineType >= 0 && lineType <= 5 && lineType != dash_) {
      dash_ = lineType;
      HPDF_Page_SetDash(page, kDash[lineType], kCount[lineType], 0);
      if (Tracing()) {
        std::string t = "dash";
        for (HPDF_UINT i = 0; i < kCount[lineType]; ++i) t += " " + std::to_string(kDash[lineType][i]);
        Trace(t);
      }
    }
    static const double kWidth[] = {0.1, 0.5, 1.0, 1.5};
    if (width >= 0 && width <= 3 && width != width_) {
      width_ = width;
      HPDF_Page_SetLineWidth(page, static_cast<HPDF_REAL>(kWidth[width]));
      if (Tracing()) Trace(Fmt("width %g", kWidth[width]));
    }
  }

  // The page in points, widened by a margin: what lies beyond is clipped
  // away before it reaches the PDF library, which holds every coordinate
  // within +-32,767 and would bend lines that reach further.
  double clipW = 842, clipH = 1191;
  static constexpr double kClipMargin = 20;
  // A circle or arc whose points reach beyond this is drawn by chords.
  static constexpr double kFarPoints = 30000;

  // Cuts a segment in points to the page (Liang-Barsky); false when none
  // of it is on the page.
  bool ClipToPage(double& X1, double& Y1, double& X2, double& Y2) const {
    if (!std::isfinite(X1) || !std::isfinite(Y1) || !std::isfinite(X2) || !std::isfinite(Y2)) return false;
    const double dx = X2 - X1, dy = Y2 - Y1;
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {X1 + kClipMargin, clipW + kClipMargin - X1, Y1 + kClipMargin, clipH + kClipMargin - Y1};
    for (int i = 0; i < 4; ++i) {
      if (p[i] == 0) {
        if (q[i] < 0) return false;
        continue;
      }
      const double t = q[i] / p[i];
      if (p[i] < 0) t0 = std::max(t0, t);
      else t1 = std::min(t1, t);
      if (t0 > t1) return false;
    }
    const double x0 = X1, y0 = Y1;
    X1 = x0 + t0 * dx, Y1 = y0 + t0 * dy;
    X2 = x0 + t1 * dx, Y2 = y0 + t1 * dy;
    return true;
  }

  // Whether the box of a circle in points meets the clipped page.
  bool CircleMeetsPage(double X, double Y, double r) const {
    return X + r >= -kClipMargin && X - r <= clipW + kClipMargin && Y + r >= -kClipMargin &&
           Y - r <= clipH + kClipMargin;
  }
  // Whether a text at (X, Y) in points, `sz` high, of `bytes` bytes, can
  // reach the page (a byte is at most half the height wide, turned any
  // way). One that cannot is left out: the PDF library would move it to
  // the edge of its coordinate range. So is one whose start lies beyond
  // that range.
  bool TextMeetsPage(double X, double Y, double sz, std::size_t bytes) const {
    if (!std::isfinite(X) || !std::isfinite(Y) || std::fabs(X) > kFarPoints || std::fabs(Y) > kFarPoints)
      return false;
    return CircleMeetsPage(X, Y, sz * (0.5 * static_cast<double>(bytes) + 1.5));
  }
  bool Far(double X, double Y, double r) const {
    return std::fabs(X) + r > kFarPoints || std::fabs(Y) + r > kFarPoints;
  }

  // An arc in points by chords a tenth of a point from the curve, each cut
  // to the page; a1, a2 in the PDF library's degrees (clockwise from the
  // top).
  void ArcChords(double X, double Y, double r, double a1, double a2) {
    const double d = 2 * std::acos(std::max(-1.0, 1 - 0.1 / r));
    const double span = (a2 - a1) * kPi / 180;
    const long long n = std::clamp(static_cast<long long>(std::ceil(span / d)), 1LL, 2000000LL);
    const double b = a1 * kPi / 180;
    double px = X + r * std::sin(b), py = Y + r * std::cos(b);
    for (long long i = 1; i <= n; ++i) {
      const double t = b + span * static_cast<double>(i) / static_cast<double>(n);
      const double x = X + r * std::sin(t), y = Y + r * std::cos(t);
      SegmentPoints(px, py, x, y);
      px = x, py = y;
    }
  }

  void Segment(double x1, double y1, double x2, double y2) {
    double X1, Y1, X2, Y2;
    ToPdf(x1, y1, X1, Y1);
    ToPdf(x2, y2, X2, Y2);
    SegmentPoints(X1, Y1, X2, Y2);
  }

  // The page's content as written so far. The library's calls write into
  // its own stream (in blocks of 4 KiB, copied byte by byte); what they
  // wrote is moved here before the next line, and lines are written here
  // directly, so the content is one block that is deflated where it lies.
  std::string content;
  bool contentLost = false;  // the library's stream could not be read

  // Moves what the library's calls wrote since the last move to `content`.
  void TakeLibraryContent() {
    HPDF_Stream stream = static_cast<HPDF_PageAttr>(page->attr)->stream;
    if (stream->size == 0) return;
    std::size_t left = stream->size;
    const HPDF_UINT count = HPDF_MemStream_GetBufCount(stream);
    for (HPDF_UINT i = 0; i < count && left > 0; ++i) {
      HPDF_UINT len = 0;
      const HPDF_BYTE* buf = HPDF_MemStream_GetBufPtr(stream, i, &len);
      if (!buf) break;
      len = static_cast<HPDF_UINT>(std::min<std::size_t>(len, left));
      content.append(reinterpret_cast<const char*>(buf), len);
      left -= len;
    }
    contentLost = contentLost || left != 0;
    HPDF_MemStream_FreeData(stream);
  }

  // One stroked line. The library's move, line and stroke calls each clear
  // a 512-byte buffer byte by byte before formatting into it, which is most
  // of the time of a page of many lines; outside a path the same bytes (the
  // library's own number format) go to the page's content, and the page is
  // left as the three calls leave it: no path open, the current point at
  // the origin, the last subpath starting at (x1, y1).
  void StrokeLine(HPDF_REAL x1, HPDF_REAL y1, HPDF_REAL x2, HPDF_REAL y2) {
    if (HPDF_Page_GetGMode(page) != HPDF_GMODE_PAGE_DESCRIPTION) {
      HPDF_Page_MoveTo(page, x1, y1);
      HPDF_Page_LineTo(page, x2, y2);
      HPDF_Page_Stroke(page);
      return;
    }
    TakeLibraryContent();
    char buf[64];  // four numbers of at most 12 characters and the operators
    char* at = buf;
    const auto put = [&](HPDF_REAL v, std::string_view after) {
      at = PdfNumberText(at, v);
      at = std::copy(after.begin(), after.end(), at);
    };
    put(x1, " ");
    put(y1, " m\012");
    put(x2, " ");
    put(y2, " l\012S\012");
    content.append(buf, static_cast<std::size_t>(at - buf));
    auto* attr = static_cast<HPDF_PageAttr>(page->attr);
    attr->str_pos = HPDF_Point{x1, y1};
    attr->cur_pos = HPDF_Point{0, 0};
  }

  void SegmentPoints(double X1, double Y1, double X2, double Y2) {
    if (!ClipToPage(X1, Y1, X2, Y2)) return;
    // hypot (exact, but slow) only where the sum of squares is near the limit.
    const double dx = X2 - X1, dy = Y2 - Y1;
    if (!(dx * dx + dy * dy > 0.01 * 1.001) && std::hypot(dx, dy) < 0.1) return;
    StrokeLine(static_cast<HPDF_REAL>(X1), static_cast<HPDF_REAL>(Y1), static_cast<HPDF_REAL>(X2),
               static_cast<HPDF_REAL>(Y2));
    if (Tracing()) {
      Trace(Fmt("line %.2f", X1) + Fmt(" %.2f", Y1) + Fmt(" %.2f", X2) + Fmt(" %.2f", Y2));
      Trace("stroke");
    }
  }

  void Arc(double X, double Y, double r, double a1, double a2) {
    HPDF_Page_Arc(page, static_cast<HPDF_REAL>(X), static_cast<HPDF_REAL>(Y), static_cast<HPDF_REAL>(r),
                  static_cast<HPDF_REAL>(a1), static_cast<HPDF_REAL>(a2));
    if (Tracing()) Trace(Fmt("arc %g", a1) + Fmt(" %g", a2));
  }

  void Circle(double cx, double cy, double r, bool fill) {
    double X, Y;
    ToPdf(cx, cy, X, Y);
    const double rr = r * S() / mmPerPoint;
    if (!(rr > 0) || !std::isfinite(rr) || !CircleMeetsPage(X, Y, rr)) return;
    if (Far(X, Y, rr)) {
      ArcChords(X, Y, rr, 0, 360);
      return;
    }
    if (fill) HPDF_Page_SetRGBFill(page, 0, 0, 0);
    Arc(X, Y, rr, 0, 180);
    Arc(X, Y, rr, 180, 360);
    if (fill) {
      HPDF_Page_ClosePathFillStroke(page);
      Trace("fill");
    } else {
      HPDF_Page_Stroke(page);
      Trace("stroke");
    }
  }

  void ArcElement(double cx, double cy, double r, double sa, double ea) {
    double X, Y;
    ToPdf(cx, cy, X, Y);
    const double rr = r * S() / mmPerPoint;
    if (!(rr > 0) || !std::isfinite(rr) || !std::isfinite(sa) || !std::isfinite(ea)) return;
    if (!CircleMeetsPage(X, Y, rr)) return;
    double a1 = 90 - ea * 180 / kPi, a2 = 90 - sa * 180 / kPi;
    if (a2 < a1) a2 += 360 * std::ceil((a1 - a2) / 360);
    if (Far(X, Y, rr)) {
      ArcChords(X, Y, rr, a1, std::min(a2, a1 + 360));
      return;
    }
    if (a2 - a1 >= 360) {
      Arc(X, Y, rr, 0, 180);
      Arc(X, Y, rr, 180, 360);
    } else {
      if (a1 < 0) {
        a1 += 360;
        a2 += 360;
      }
      if (a2 - a1 < 0.0001) return;
      Arc(X, Y, rr, a1, a2);
    }
    HPDF_Page_Stroke(page);
    Trace("stroke");
  }

  void Triangle(const std::array<double, 8>& d) {
    double X[3], Y[3];
    for (int k = 0; k < 3; ++k) ToPdf(d[static_cast<std::size_t>(2 * k)], d[static_cast<std::size_t>(2 * k + 1)], X[k], Y[k]);
    if (std::hypot(X[1] - X[0], Y[1] - Y[0]) < 0.1) return;
    // A head beyond the page is left out (its corners would be held at
    // the PDF library's limit and draw a wrong triangle).
    for (int k = 0; k < 3; ++k)
      if (!CircleMeetsPage(X[k], Y[k], 0) || Far(X[k], Y[k], 0)) return;
    HPDF_Page_SetRGBFill(page, 0, 0, 0);
    HPDF_Page_MoveTo(page, static_cast<HPDF_REAL>(X[0]), static_cast<HPDF_REAL>(Y[0]));
    for (int k : {1, 2, 0}) HPDF_Page_LineTo(page, static_cast<HPDF_REAL>(X[k]), static_cast<HPDF_REAL>(Y[k]));
    HPDF_Page_ClosePathFillStroke(page);
    Trace("triangle");
  }

  void Ellipse(double cx, double cy, double rot, double major, double minor, double sa, double ea) {
    const double a = major / 2, b = minor / 2, step = 5 * kPi / 180;
    auto at = [&](double t, double& x, double& y) {
      if (rot != 0) {
        x = cx + a * std::cos(t) * std::cos(rot) - b * std::sin(t) * std::sin(rot);
        y = cy + a * std::cos(t) * std::sin(rot) + b * std::sin(t) * std::cos(rot);
      } else {
        x = cx + a * std::cos(t);
        y = cy + b * std::sin(t);
      }
    };
    double px, py;
    at(sa, px, py);
    double t = sa;
    for (int guard = 0; guard < 100000; ++guard) {
      bool last = false;
      if (t + step > ea + 0.00005) {
        t = ea;
        last = true;
      } else {
        t += step;
      }
      double x, y;
      at(t, x, y);
      Segment(px, py, x, y);
      px = x;
      py = y;
      if (last) break;
    }
  }

  void Curve(int block, int count, bool closed) {
    if (block < 0 || static_cast<std::size_t>(block) >= w_.CurveBlocks.size() || count < 2) return;
    const int n = std::min(count, kMaxCurvePoints);
    const tgP100& pts = w_.CurveBlocks[static_cast<std::size_t>(block)];
    std::vector<tgDPoint> s(static_cast<std::size_t>(n) + 4);
    for (int i = 0; i < n; ++i) s[static_cast<std::size_t>(i) + 2] = pts.p[i];
    const std::size_t un = static_cast<std::size_t>(n);
    if (closed) {
      s[0] = s[un];
      s[1] = s[un + 1];
      s[un + 2] = s[2];
      s[un + 3] = s[3];
    } else {
      s[1] = s[2];
      s[un + 2] = s[un + 1];
    }
    const int spans = closed ? n : n - 1;
    tgDPoint prev = s[2];
    for (int i = 0; i < spans; ++i) {
      const std::size_t k = static_cast<std::size_t>(i) + 1;
      const auto b = CurveSpanControls(s[k], s[k + 1], s[k + 2], s[k + 3]);
      for (int j = 1; j <= 20; ++j) {
        const tgDPoint p = BezierPoint(b, 0.05 * j);
        Segment(prev.x, prev.y, p.x, p.y);
        prev = p;
      }
    }
  }

  // Sets the font at `sz` points and returns the factor the text matrix
  // scales by: the PDF library takes font sizes up to 600 pt, so a larger
  // text is set at 600 pt and scaled up to its true size.
  double FontSize(double sz) {
    const double set = std::min(sz, static_cast<double>(HPDF_MAX_FONTSIZE));
    HPDF_Page_SetFontAndSize(page, Current().font, static_cast<HPDF_REAL>(set));
    return sz / set;
  }

  void Text(double x, double y, double angle, double size, std::string_view text) {
    if (text.empty()) return;
    const double sz = size * S() * Page().DimScale / mmPerPoint;
    if (!(sz > 0) || !std::isfinite(sz)) return;
    double X, Y;
    ToPdf(x, y, X, Y);
    X += 0.2 * sz * std::cos(angle + kPi / 2);
    Y += 0.2 * sz * std::sin(angle + kPi / 2);
    if (!TextMeetsPage(X, Y, sz, text.size())) return;
    if (gather) {
      Gather(text);
      return;
    }
    HPDF_Page_BeginText(page);
    const double k = FontSize(sz);
    HPDF_Page_SetTextMatrix(page, static_cast<HPDF_REAL>(k * std::cos(angle)), static_cast<HPDF_REAL>(k * std::sin(angle)),
                            static_cast<HPDF_REAL>(-k * std::sin(angle)), static_cast<HPDF_REAL>(k * std::cos(angle)),
                            static_cast<HPDF_REAL>(X), static_cast<HPDF_REAL>(Y));
    const std::string bytes(text);
    HPDF_Page_ShowText(page, Encoded(bytes).c_str());
    HPDF_Page_EndText(page);
    if (Tracing()) Trace("text " + bytes);
  }

  void MultiText(double x, double y, double size, std::string_view text, int longest, int lines, int align) {
    const double sz = size * S() * Page().DimScale / mmPerPoint;
    if (!(sz > 0) || !std::isfinite(sz)) return;
    double X, Y;
    ToPdf(x, y, X, Y);
    Y += 0.2 * sz;
    std::size_t pos = 0;
    // Only the lines the text holds are written.
    for (int i = 0; i < lines && pos <= text.size(); ++i) {
      std::size_t end = text.find_first_of("\r\n", pos);
      if (end == std::string_view::npos) end = text.size();
      const std::string ln(text.substr(pos, end - pos));
      double shift = 0;
      const double diff = static_cast<double>(longest) - static_cast<double>(ln.size());
      if (align == 1) shift = 0.25 * sz * diff;
      else if (align == 2) shift = 0.5 * sz * diff;
      if (shift < 0) shift = 0;
      if (!ln.empty() && TextMeetsPage(X + shift, Y - (i + 1) * sz, sz, ln.size())) {
        if (gather) {
          Gather(ln);
          if (end >= text.size()) break;
          pos = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
          continue;
        }
        HPDF_Page_BeginText(page);
        const double k = FontSize(sz);
        HPDF_Page_SetTextMatrix(page, static_cast<HPDF_REAL>(k), 0, 0, static_cast<HPDF_REAL>(k),
                                static_cast<HPDF_REAL>(X + shift),
                                static_cast<HPDF_REAL>(Y - (i + 1) * sz));
        HPDF_Page_ShowText(page, Encoded(ln).c_str());
        HPDF_Page_EndText(page);
        if (Tracing()) Trace("text " + ln);
      }
      if (end >= text.size()) break;
      pos = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
  }

  void DrawBuf() {
    const int count = DrawBufCount(w_);
    for (int i = 0; i < count; ++i) {
      const tgDrawBuf& e = DrawBufEntry(w_, i);
      if (gather && e.Kind != DB_TEXT) continue;
      if (e.Kind < 20) Pen(e.LineType, e.Width);
      const auto& d = e.D;
      switch (e.Kind) {
        case DB_LINE: Segment(d[0], d[1], d[2], d[3]); break;
        case DB_CIRCLE: Circle(d[0], d[1], d[2], false); break;
        case DB_ARC: ArcElement(d[0], d[1], d[2], d[3], d[4]); break;
        case DB_HOLLOW_TRIANGLE:
        case DB_FILLED_TRIANGLE: Triangle(d); break;
        case DB_HOLLOW_DISC:
        case DB_FILLED_DISC: Circle(d[0], d[1], d[2], true); break;
        case DB_TEXT: Text(d[0], d[1], d[2], d[3], e.Text); break;
        default: break;
      }
    }
  }

  void TitleFrame() {
    const tgPage& p = Page();
    std::vector<TitleFrameItem> items;
    if (p.FrameFile.empty() || !ReadTitleFrame(p.FrameFile, items)) return;
    for (const TitleFrameItem& raw : items) {
      const TitleFrameItem it = PlaceFrameItem(raw, p);
      if (gather && it.Kind != 32) continue;
      // A frame line of no width is a damaged record: each one beeps.
      if (!gather && raw.Width == 0) platform::Beep();
      UseFace(it.Font);
      Pen(it.LineType, it.Width);
      switch (it.Kind) {
        case 1: Segment(it.D[0], it.D[1], it.D[2], it.D[3]); break;
        case 2: Circle(it.D[0], it.D[1], it.D[2], false); break;
        case 3: ArcElement(it.D[0], it.D[1], it.D[2], it.D[3], it.D[4]); break;
        case 32: Text(it.D[0], it.D[1], it.D[2], it.D[3], it.Text); break;
        default: break;
      }
    }
  }

  void Image(double x1, double y1, double x2, double y2, std::string_view path) {
    if (gather) {  // the path, written when the picture cannot be read
      Gather(path);
      return;
    }
    std::string ext = platform::ExtractFileExt(path);
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (ext != ".BMP" && ext != ".JPG" && ext != ".JPEG") return;
    std::string bytes;
    HPDF_Image img = nullptr;
    if (platform::LoadFileBytes(path, bytes)) {
      if (ext != ".BMP") {
        img = HPDF_LoadJpegImageFromMem(doc, reinterpret_cast<const HPDF_BYTE*>(bytes.data()),
                                        static_cast<HPDF_UINT>(bytes.size()));
        if (!img) HPDF_ResetError(doc);
      }
      if (!img) {
        // Bitmaps (and JPEG files libharu cannot take) are encoded afresh in
        // memory; no temporary file is written.
        platform::Bitmap bmp;
        std::vector<std::uint8_t> jpeg;
        if (bmp.LoadFromMemory(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                             bytes.size())) &&
            platform::WriteJpeg(bmp, 75, jpeg, nullptr)) {
          img = HPDF_LoadJpegImageFromMem(doc, jpeg.data(), static_cast<HPDF_UINT>(jpeg.size()));
          if (!img) HPDF_ResetError(doc);
        }
      }
    }
    double X1, Y1, X2, Y2;
    ToPdf(x1, y1, X1, Y1);
    ToPdf(x2, y2, X2, Y2);
    if (!img) {
      // A picture that cannot be read shows its frame and its path.
      Pen(0, 1);
      Segment(x1, y1, x2, y1);
      Segment(x2, y1, x2, y2);
      Segment(x2, y2, x1, y2);
      Segment(x1, y2, x1, y1);
      Text(x1, y1, 0, std::abs(y2 - y1) / 20 / std::max(1e-9, S() * Page().DimScale) * 1.0, path);
      return;
    }
    HPDF_Page_DrawImage(page, img, static_cast<HPDF_REAL>(X1), static_cast<HPDF_REAL>(Y1),
                        static_cast<HPDF_REAL>(X2 - X1), static_cast<HPDF_REAL>(Y2 - Y1));
    Trace("image");
  }

  void Element(const tgDrawBase& e) {
    // Lines, circles, arcs, ellipses, curves and hatches hold no text.
    if (gather && ((e.Kind >= 1 && e.Kind <= 3) || (e.Kind >= 5 && e.Kind <= 7))) return;
    const std::string s1 = w_.ElementString(e.Str1);
    // A text in its own face; dimensions, notes and the rest in the standard one.
    if (e.Kind == 32 || e.Kind == 39) UseFace(w_.ElementString(e.Str2));
    else UseFace({});
    switch (e.Kind) {
      case 1: Segment(e.Line.X1, e.Line.Y1, e.Line.X2, e.Line.Y2); break;
      case 2: Circle(e.Arc.Cx, e.Arc.Cy, e.Arc.R, false); break;
      case 3: ArcElement(e.Arc.Cx, e.Arc.Cy, e.Arc.R, e.Arc.StartAngle, e.Arc.EndAngle); break;
      case 4:
        ExpandSymbol(w_, e.Symbol.X, e.Symbol.Y, e.Symbol.Angle, e.Symbol.Scale, s1, false);
        DrawBuf();
        break;
      case 5:
        Ellipse(e.Ellipse.Cx, e.Ellipse.Cy, e.Ellipse.Rotation, e.Ellipse.LengthX, e.Ellipse.LengthY,
                e.Ellipse.StartParam, e.Ellipse.EndParam);
        break;
      case 6: Curve(e.Curve.Block, e.Curve.Count, e.Curve.Closed != 0); break;
      case 7:
        if (e.Hatch.Block >= 0 && static_cast<std::size_t>(e.Hatch.Block) < w_.HatchBlocks.size())
          for (const tgP2& g : w_.HatchBlocks[static_cast<std::size_t>(e.Hatch.Block)]) Segment(g.x1, g.y1, g.x2, g.y2);
        break;
      case 32: Text(e.Text.X, e.Text.Y, e.Text.Angle, e.Text.Size, s1); break;
      case 39:
        MultiText(e.MultiText.X, e.MultiText.Y, e.MultiText.Size, s1, e.MultiText.LongestLine,
                  e.MultiText.LineCount, e.MultiText.Align);
        break;
      case 64: Image(e.Image.X1, e.Image.Y1, e.Image.X2, e.Image.Y2, s1); break;
      default:
        if ((e.Kind >= 16 && e.Kind <= 25) || (e.Kind >= 33 && e.Kind <= 38) || e.Kind == 48 || e.Kind == 49)
          if (ExpandElement(w_, e)) DrawBuf();
        break;
    }
  }

  void Elements() {
    for (std::int32_t i = 0; i < w_.ElementCount; ++i) {
      const tgDrawBase& e = w_.Elements[static_cast<std::size_t>(i)];
      if (w_.IsDeleted(i) || e.LineType == 6) continue;
      if (e.Page < 0 || static_cast<std::size_t>(e.Page) >= w_.Pages.size()) continue;
      const tgPage& ep = w_.Pages[static_cast<std::size_t>(e.Page)];
      if (!ep.Shown || e.Layer < 0 || static_cast<std::size_t>(e.Layer) >= ep.Layers.size() ||
          !ep.Layers[static_cast<std::size_t>(e.Layer)].Shown)
        continue;
      if (s_.DimHidden && e.Kind >= 16 && e.Kind <= 25) continue;
      if (s_.TextHidden && e.Kind >= 32 && e.Kind <= 49) continue;
      if (e.Kind > 15 || e.Kind == 4) {
        w_.PenColor = 0;
        w_.PenLineType = 0;
        w_.PenWidth = 1;
      } else {
        Pen(e.LineType, e.Width);
      }
      Element(e);
    }
  }

 private:
  TMDIChild& w_;
  const PrintSettings& s_;
  std::vector<std::string>* trace_;
  int dash_ = 0;   // a new page draws solid
  int width_ = -1;  // and 1.0 wide, which no width code gives
};

}  // namespace

char* PdfNumberText(char* out, float value) {
  // The steps and arithmetic of the library's own writer (HPDF_FToA),
  // float and double where it has them, so every value gives its bytes.
  if (value > HPDF_LIMIT_MAX_REAL) value = HPDF_LIMIT_MAX_REAL;
  else if (value < HPDF_LIMIT_MIN_REAL) value = HPDF_LIMIT_MIN_REAL;
  char* const start = out;
  if (value < 0) {
    *out++ = '-';
    value = -value;
  }
  HPDF_INT32 whole = static_cast<HPDF_INT32>(value + 0.000005);
  HPDF_INT32 fraction = static_cast<HPDF_INT32>(static_cast<HPDF_REAL>(value - whole + 0.000005) * 100000);
  char buf[24];
  char* const end = buf + sizeof buf;
  char* t = end - 1;
  for (int i = 0; i < 5; ++i) {
    *t-- = static_cast<char>(static_cast<char>(fraction % 10) + '0');
    fraction /= 10;
  }
  *t-- = '.';
  *t = '0';
  if (whole == 0) --t;
  while (whole > 0) {
    *t-- = static_cast<char>(static_cast<char>(whole % 10) + '0');
    whole /= 10;
  }
  ++t;
  while (t != end) *out++ = *t++;
  // Trailing zeros go, and the point with them when nothing follows it.
  while (out - 1 > start && out[-1] == '0') --out;
  if (out - 1 > start && out[-1] == '.') --out;
  return out;
}

const char* PdfFontFor(std::string_view face) {
  const bool mincho = platform::Cp932Find(face, "\x96\xbe\x92\xa9") != std::string_view::npos ||  // 明朝
                      face.find("Mincho") != std::string_view::npos;
  const bool proportional = platform::Cp932Find(face, "\x82\x6f") != std::string_view::npos ||  // Ｐ
                            face.find("PGothic") != std::string_view::npos ||
                            face.find("PMincho") != std::string_view::npos;
  if (mincho) return proportional ? "MS-PMincyo" : "MS-Mincyo";
  return proportional ? "MS-PGothic" : "MS-Gothic";
}

namespace {

// A subset of the font in `file` (face `index` of a collection) holding
// the glyphs of `chars` and those they are built from, as a TrueType file
// in memory; empty when HarfBuzz cannot make one.
std::string SubsetFont(const std::string& file, unsigned index, const hb_set_t* chars) {
  hb_blob_t* blob = hb_blob_create_from_file_or_fail(file.c_str());
  if (!blob) return {};
  hb_face_t* face = hb_face_create(blob, index);
  hb_blob_destroy(blob);
  std::string bytes;
  if (hb_subset_input_t* input = hb_subset_input_create_or_fail()) {
    hb_set_union(hb_subset_input_unicode_set(input), chars);
    if (hb_face_t* sub = hb_subset_or_fail(face, input)) {
      hb_blob_t* out = hb_face_reference_blob(sub);
      unsigned size = 0;
      const char* data = hb_blob_get_data(out, &size);
      if (data && size > 0) bytes.assign(data, size);
      hb_blob_destroy(out);
      hb_face_destroy(sub);
    }
    hb_subset_input_destroy(input);
  }
  hb_face_destroy(face);
  return bytes;
}

// The fonts the screen and the preview draw with: for each face the page's
// texts use, the installed font that stands for it, so that every reader
// shows the same glyphs (spaces included). Faces that stand for one font
// share it. Only the glyphs of the characters the texts of those faces use
// are embedded (the whole font when no subset can be made). A face with
// no TrueType font to embed is left without a font: its texts take the
// standard face's.
void EmbedFonts(HPDF_Doc doc, std::map<std::string, PdfFace>& faces) {
  if (HPDF_UseUTFEncodings(doc) != HPDF_OK) {
    HPDF_ResetError(doc);
    return;
  }
  struct Font {
    std::string file;
    unsigned index = 0;
    hb_set_t* chars = nullptr;
    std::vector<PdfFace*> faces;
  };
  std::vector<Font> fonts;
  for (auto& [name, face] : faces) {
    const platform::ResolvedFont resolved = platform::ResolveFontName(name);
    if (!resolved.found) continue;
    std::string ext = resolved.file.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext != ".ttf" && ext != ".ttc") continue;  // the PDF library embeds TrueType only
    const std::string file = resolved.file.string();
    const unsigned index = ext == ".ttc" ? static_cast<unsigned>(resolved.face_index) : 0;
    auto same = std::find_if(fonts.begin(), fonts.end(),
                             [&](const Font& f) { return f.file == file && f.index == index; });
    if (same == fonts.end()) {
      fonts.push_back({file, index, hb_set_create(), {}});
      same = fonts.end() - 1;
      hb_set_add(same->chars, 0x20);  // a font without any character map is refused by the PDF library
    }
    if (face.chars) hb_set_union(same->chars, face.chars);
    same->faces.push_back(&face);
  }
  for (Font& f : fonts) {
    auto memory = std::make_unique<MemoryFile>();
    const std::string subset = SubsetFont(f.file, f.index, f.chars);
    hb_set_destroy(f.chars);
    const char* name = nullptr;
    if (!subset.empty() && memory->Fill(subset)) {
      name = HPDF_LoadTTFontFromFile(doc, memory->Path().c_str(), HPDF_TRUE);
      if (!name) HPDF_ResetError(doc);
    }
    const bool collection = f.file.size() > 4 && (f.file.compare(f.file.size() - 4, 4, ".ttc") == 0 ||
                                                  f.file.compare(f.file.size() - 4, 4, ".TTC") == 0);
    if (!name)
      name = collection ? HPDF_LoadTTFontFromFile2(doc, f.file.c_str(), f.index, HPDF_TRUE)
                        : HPDF_LoadTTFontFromFile(doc, f.file.c_str(), HPDF_TRUE);
    HPDF_Font font = name ? HPDF_GetFont(doc, name, "UTF-8") : nullptr;
    if (!font) {
      HPDF_ResetError(doc);
      continue;
    }
    for (PdfFace* face : f.faces) face->font = font, face->utf8 = true;
    f.faces.front()->file = std::move(memory);
  }
}

// The ToUnicode map of the embedded font. The PDF library writes its
// character codes as the characters' Unicode (UTF-16 BMP) values, but its
// own map holds a "begincidrange" section, which a ToUnicode map may not
// (readers warn and guess). This map says the same thing validly: every
// two-byte code outside the surrogates stands for the character of that
// value, in ranges within one high byte, at most 100 to a section.
std::string IdentityToUnicodeMap() {
  std::string ranges;
  int inSection = 0, sections = 0;
  std::string body;
  auto flush = [&] {
    if (inSection == 0) return;
    body += std::to_string(inSection) + " beginbfrange\n" + ranges + "endbfrange\n";
    ranges.clear();
    inSection = 0;
    ++sections;
  };
  for (int hi = 0; hi < 256; ++hi) {
    if (hi >= 0xD8 && hi <= 0xDF) continue;  // surrogates are no characters
    char line[48];
    std::snprintf(line, sizeof line, "<%02X00> <%02XFF> <%02X00>\n", hi, hi, hi);
    ranges += line;
    if (++inSection == 100) flush();
  }
  flush();
  return "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
         "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
         "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
         "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n" +
         body + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

// Gives the fonts of a finished PDF the map above: an incremental update
// appends the new map objects and a cross-reference section for them, so
// the bytes written before stay as they are. The document unchanged when
// it names no ToUnicode map or its end is not as the PDF library writes it.
std::string WithIdentityToUnicode(std::string pdf) {
  std::vector<long> objects;
  static constexpr std::string_view kKey = "/ToUnicode ";
  for (std::size_t at = pdf.find(kKey); at != std::string::npos; at = pdf.find(kKey, at + 1)) {
    std::size_t p = at + kKey.size();
    long n = 0;
    while (p < pdf.size() && std::isdigit(static_cast<unsigned char>(pdf[p]))) n = n * 10 + (pdf[p++] - '0');
    if (n > 0 && pdf.compare(p, 4, " 0 R") == 0 &&
        std::find(objects.begin(), objects.end(), n) == objects.end())
      objects.push_back(n);
  }
  const std::size_t startxref = pdf.rfind("startxref");
  const std::size_t trailer = pdf.rfind("trailer", startxref);
  if (objects.empty() || startxref == std::string::npos || trailer == std::string::npos) return pdf;
  const std::size_t open = pdf.find("<<", trailer), close = pdf.rfind(">>", startxref);
  if (open == std::string::npos || close == std::string::npos || close < open) return pdf;
  std::size_t p = startxref + 9;
  while (p < pdf.size() && std::isspace(static_cast<unsigned char>(pdf[p]))) ++p;
  long prev = 0;
  while (p < pdf.size() && std::isdigit(static_cast<unsigned char>(pdf[p]))) prev = prev * 10 + (pdf[p++] - '0');
  const std::string dict = pdf.substr(open + 2, close - open - 2);
  if (dict.find("/Prev") != std::string::npos || dict.find("/Encrypt") != std::string::npos) return pdf;

  const std::string map = IdentityToUnicodeMap();
  if (pdf.back() != '\n') pdf += '\n';
  std::string xref = "xref\n";
  for (long n : objects) {
    char entry[64];
    std::snprintf(entry, sizeof entry, "%ld 1\n%010zu 00000 n\r\n", n, pdf.size());
    xref += entry;
    pdf += std::to_string(n) + " 0 obj\n<< /Length " + std::to_string(map.size()) + " >>\nstream\n" + map +
           "endstream\nendobj\n";
  }
  const std::size_t at = pdf.size();
  pdf += xref + "trailer\n<<" + dict + "/Prev " + std::to_string(prev) + "\n>>\nstartxref\n" + std::to_string(at) +
         "\n%%EOF\n";
  return pdf;
}

// Gives the page's stream its content: `raw` as it is, or compressed and
// marked FlateDecode. The PDF library deflates at zlib's default level,
// which was most of the time of writing a page of many lines; a fast level
// of libdeflate gives a stream as small in a tenth of the time. Returns
// false when the stream could not be written (the library's error state
// then says so).
bool PutContents(HPDF_Page page, const std::string& raw, bool compress) {
  auto* attr = static_cast<HPDF_PageAttr>(page->attr);
  HPDF_Stream stream = attr->stream;
  HPDF_MemStream_FreeData(stream);
  if (!compress)
    return raw.empty() || HPDF_Stream_Write(stream, reinterpret_cast<const HPDF_BYTE*>(raw.data()),
                                            static_cast<HPDF_UINT>(raw.size())) == HPDF_OK;
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(kContentDeflateLevel);
  if (!compressor) return false;
  // Left uninitialised: only the compressed bytes' pages are touched.
  const std::size_t bound = libdeflate_zlib_compress_bound(compressor, raw.size());
  const std::unique_ptr<unsigned char[]> packed(new (std::nothrow) unsigned char[bound]);
  const std::size_t packed_size =
      packed ? libdeflate_zlib_compress(compressor, raw.data(), raw.size(), packed.get(), bound) : 0;
  libdeflate_free_compressor(compressor);
  if (packed_size == 0) return false;
  if (HPDF_Stream_Write(stream, packed.get(), static_cast<HPDF_UINT>(packed_size)) != HPDF_OK) return false;
  // The library writes a stream's /Filter only for the filters it applies
  // itself: the entry goes in through the dictionary's own write hook.
  if (attr->contents->write_fn) return false;
  attr->contents->filter = HPDF_STREAM_FILTER_NONE;
  attr->contents->write_fn = [](HPDF_Dict, HPDF_Stream out) {
    return HPDF_Stream_WriteStr(out, "/Filter /FlateDecode\012");
  };
  return true;
}

}  // namespace

PdfExportResult WritePdf(TMDIChild& window, std::string_view path, const PrintSettings& settings,
                         std::vector<std::string>* trace, bool compress) {
  return WritePdf(window, platform::CheckedSaveTarget(path), settings, trace, compress);
}

PdfExportResult WritePdf(TMDIChild& window, const platform::SaveTarget& target, const PrintSettings& settings,
                         std::vector<std::string>* trace, bool compress) {
  PdfExportResult result;
  if (window.CurrentPage < 0 || static_cast<std::size_t>(window.CurrentPage) >= window.Pages.size()) {
    result.error = "the drawing has no current page";
    return result;
  }
  PdfWriter wr(window, settings, trace);
  wr.doc = HPDF_New(OnHpdfError, nullptr);
  if (!wr.doc) {
    result.error = "the PDF library could not start";
    return result;
  }
  struct Free {
    HPDF_Doc d;
    ~Free() { HPDF_Free(d); }
  } freer{wr.doc};
  const tgPage& page = window.Pages[static_cast<std::size_t>(window.CurrentPage)];
  static constexpr double kFactor[5] = {1189.0 / 420, 841.0 / 420, 594.0 / 420, 1, 1};
  const int paper = page.Paper <= 4 ? page.Paper : 4;
  wr.mmPerPoint = kPointMm * kFactor[paper];
  bool ok = HPDF_UseJPEncodings(wr.doc) == HPDF_OK && HPDF_UseJPFonts(wr.doc) == HPDF_OK &&
            HPDF_SetCompressionMode(wr.doc, compress ? HPDF_COMP_ALL : HPDF_COMP_NONE) == HPDF_OK;
  if (ok) wr.page = HPDF_AddPage(wr.doc);
  if (ok && wr.page) {
    const HPDF_PageDirection dir = page.Orientation == 0 ? HPDF_PAGE_LANDSCAPE : HPDF_PAGE_PORTRAIT;
    HPDF_Page_SetSize(wr.page, paper == 4 ? HPDF_PAGE_SIZE_A4 : HPDF_PAGE_SIZE_A3, dir);
    wr.clipW = HPDF_Page_GetWidth(wr.page);
    wr.clipH = HPDF_Page_GetHeight(wr.page);
    // A first pass over the page finds the faces its texts use and the
    // characters of each.
    wr.standardFace = settings.Font.empty() ? platform::Jp("ＭＳ ゴシック") : settings.Font;
    wr.faces[wr.standardFace];
    wr.gather = true;
    wr.TitleFrame();
    wr.Elements();
    wr.gather = false;
    EmbedFonts(wr.doc, wr.faces);
  }
  PdfFace* standard = ok && wr.page ? &wr.faces[wr.standardFace] : nullptr;
  if (standard && !standard->font) {
    standard->font = HPDF_GetFont(wr.doc, PdfFontFor(wr.standardFace), "90ms-RKSJ-H");
    standard->utf8 = false;
  }
  if (!ok || !standard || !standard->font) {
    result.error = "the Japanese PDF font could not be set up";
    return result;
  }
  // A line takes about 40 bytes of content; untouched room costs nothing.
  wr.content.reserve(static_cast<std::size_t>(std::max(window.ElementCount, 0)) * 48 + 4096);
  wr.TitleFrame();
  wr.Elements();
  if (HPDF_GetError(wr.doc) != HPDF_OK) {
    char code[32];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(HPDF_GetError(wr.doc)));
    result.error = std::string("the PDF library reported error ") + code;
    return result;
  }
  wr.TakeLibraryContent();
  if (wr.contentLost || wr.content.size() > 0xFFFFFFFFu || !PutContents(wr.page, wr.content, compress)) {
    result.error = "the PDF document could not be completed";
    return result;
  }
  if (HPDF_SaveToStream(wr.doc) != HPDF_OK) {
    result.error = "the PDF document could not be completed";
    return result;
  }
  std::string bytes(HPDF_GetStreamSize(wr.doc), '\0');
  HPDF_UINT32 size = static_cast<HPDF_UINT32>(bytes.size());
  const HPDF_STATUS read = HPDF_ReadFromStream(wr.doc, reinterpret_cast<HPDF_BYTE*>(bytes.data()), &size);
  if ((read != HPDF_OK && read != HPDF_STREAM_EOF) || size != bytes.size()) {
    result.error = "the PDF document could not be completed";
    return result;
  }
  bytes.resize(size);
  if (std::any_of(wr.faces.begin(), wr.faces.end(), [](const auto& f) { return f.second.utf8; }))
    bytes = WithIdentityToUnicode(std::move(bytes));
  platform::AtomicFileWriter file;
  if (!(file.Open(target) && file.Write(bytes) && file.Commit())) {
    result.error = "the file could not be written";
    result.writeError = file.error();
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace qz
