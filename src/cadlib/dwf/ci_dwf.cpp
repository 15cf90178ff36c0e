#include "cadlib/dwf/ci_dwf.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "cadlib/model/ci_model.h"
#include "cadlib/model/ci_model_text.h"
#include "cadlib/dwf/ci_dwf_package.h"
#include "cadlib/dwf/ci_w3d.h"
#include "platform/numbers.h"

namespace cadlib {

namespace {

// Loading starts and, whatever happens, ends with the drawing linked.
struct LoadingGuard {
  TciDXFConverter* conv;
  explicit LoadingGuard(TciDXFConverter* c) : conv(c) {
    conv->SetLoading(true);
    conv->InitializeSectionsBegin();
  }
  ~LoadingGuard() {
    try {
      conv->LinkDataBase();
      conv->LoadDataBase();
    } catch (...) {
      // The reader's own error is the one the caller hears of.
    }
    conv->SetLoading(false);
  }
};

// The reading told from its start (before a package is unpacked) to its
// end, also when it fails. The read position counts `kReadSpan` for the
// whole reading; each sheet takes the share its stream's bytes have in the
// bytes of all sheets.
constexpr int64_t kReadSpan = 1 << 20;
struct ReadingSpan {
  TciDXFConverter& conv;
  ReadingSpan(TciDXFConverter& c, int64_t count) : conv(c) { conv.BeginRead(count); }
  ~ReadingSpan() { conv.EndRead(); }
  ReadingSpan(const ReadingSpan&) = delete;
  ReadingSpan& operator=(const ReadingSpan&) = delete;
};

// The parser's progress through its stream (which starts at `base` of the
// read position and takes `size` of it) moves the converter's read
// position, about a thousandth of the reading at a time.
void FollowProgress(TwxdParser& parser, TciDXFConverter& conv, int64_t base, int64_t size) {
  const int64_t step = std::max<int64_t>(1, conv.ReadCount / 1000);
  parser.OnProgress = [&conv, base, size, step, next = base](TObject*, double percent) mutable {
    const int64_t at = base + std::clamp<int64_t>(int64_t(percent / 100.0 * double(size)), 0, size);
    if (at < next) return;
    next = at + step;
    conv.ReadAt(at);
  };
}

TciDXFLayout* FindLayout(TciDXFConverter* conv, const std::string& name) {
  for (int i = 0; i < conv->LayoutsCount(); ++i)
    if (TciDXFLayout* l = conv->GetLayout(i))
      if (modeltext::SameText(l->GetName(), name)) return l;
  return nullptr;
}

void MoveEntities(TwxdParser& parser, TciDXFConverter* conv, TciDXFBlock* space, std::size_t limit) {
  auto& list = parser.GetEntitiesList();
  std::size_t kept = 0;
  // W2D has no layers of entities: they all stand on layer "0".
  TciDXFLayer* layer = list.empty() ? nullptr : conv->LayerByName("0");
  for (auto& e : list) {
    if (kept >= limit) break;
    if (!e->GetLayer()) e->SetLayer(layer);
    if (space->AddEntity(e.get()) >= 0) {
      e.release();
      ++kept;
    }
  }
  list.clear();
}

}  // namespace

bool TciDWFImage::IsClassicDWF(const std::string& data) {
  if (data.size() < 11 || data.compare(0, 6, "(DWF V") != 0) return false;
  std::string version = data.substr(6, 5);
  double v = 0;
  const size_t used = platform::ParseNumberPrefix(version, v);
  if (used == 0 || used != version.size()) return false;
  return v <= 0.55;
}

void TciDWFImage::ParseInto(TwxdParser& parser, TciDXFLayout* layout, const std::string& stream, int64_t base,
                            int64_t size) {
  parser.SetState(&state_);
  FollowProgress(parser, *conv_, base, size);
  struct Move {
    TwxdParser& p;
    TciDXFLayout* l;
    std::vector<std::string>& messages;
    // What was read before an error stays in the layout.
    ~Move() {
      p.ApplyUnits();
      MoveEntities(p, l->GetConverter(), l->GetPaperSpaceBlock(), std::size_t(-1));
      messages.insert(messages.end(), p.Messages().begin(), p.Messages().end());
    }
  } move{parser, layout, Messages};
  parser.LoadFromStream(conv_.get(), stream);
}

void TciDWFImage::LoadFromStream(const std::string& data) {
  conv_ = std::make_unique<TciDXFConverter>();
  FollowReading();
  Messages.clear();
  CutShort = false;
  state_ = TciW2DState{};
  LoadingGuard loading(conv_.get());
  ReadingSpan reading(*conv_, kReadSpan);
  // One layout to start with: the first sheet fills it.
  while (conv_->LayoutsCount() > 1) {
    TciDXFLayout* l = conv_->GetLayout(conv_->LayoutsCount() - 1);
    if (!conv_->DeleteLayout(l)) break;
    delete l;
  }
  if (IsClassicDWF(data)) {
    Tw2dParser parser;
    conv_->GetLayout(0)->CADSpace = cs2D;
    ParseInto(parser, conv_->GetLayout(0), data, 0, kReadSpan);
    CutShort = !Messages.empty();
    return;
  }
  std::string error;
  std::vector<TciDWFSheet> sheets = ReadDWFSheets(data, error);
  if (!error.empty()) throw EInvalidGraphic(error);
  double total = 0;
  for (const TciDWFSheet& s : sheets) total += double(s.Stream.size());
  auto span = [total](double bytes) { return total > 0 ? int64_t(bytes / total * double(kReadSpan)) : 0; };
  double before = 0;  // the bytes of the sheets before this one
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    // A stop keeps the sheets read; those after it are not begun.
    if (conv_->StopRequested()) break;
    std::string name = sheets[i].Name;
    const std::string& stream = sheets[i].Stream;
    if (FindLayout(conv_.get(), name)) name += "_" + std::to_string(i);
    TciDXFLayout* layout = nullptr;
    if (int(i) < conv_->LayoutsCount()) layout = conv_->GetLayout(int(i));
    else {
      layout = FindLayout(conv_.get(), name);
      if (!layout) layout = conv_->AddLayout(name);
    }
    if (!layout) throw EInvalidGraphic("Invalid DWF data");
    layout->CADSpace = sheets[i].Is3D ? cs3D : cs2D;
    const int64_t at = span(before);
    before += double(stream.size());
    const int64_t size = span(before) - at;
    if (sheets[i].Is3D) {
      Tw3dParser parser;
      ParseInto(parser, layout, stream, at, size);
      continue;
    }
    Tw2dParser parser;
    ParseInto(parser, layout, stream, at, size);
  }
  // A block the reader could not expand (each is a message) leaves the
  // drawing without its contents: what was read is a part.
  CutShort = !Messages.empty();
}

void TciDWFImage::FollowReading() {
  conv_->OnBeginRead = [this] { BeginRead(); };
  conv_->OnRead = [this] { DoRead(); };
  conv_->OnEndRead = [this] { EndRead(); };
}

void TciW2DImage::LoadFromStream(const std::string& data) {
  conv_ = std::make_unique<TciDXFConverter>();
  FollowReading();
  Messages.clear();
  CutShort = false;
  TciW2DState state;
  LoadingGuard loading(conv_.get());
  ReadingSpan reading(*conv_, kReadSpan);
  Tw2dParser parser;
  parser.SetState(&state);
  FollowProgress(parser, *conv_, 0, kReadSpan);
  conv_->GetLayout(0)->CADSpace = cs2D;
  parser.LoadFromStream(conv_.get(), data);
  parser.ApplyUnits();
  MoveEntities(parser, conv_.get(), conv_->GetLayout(0)->GetPaperSpaceBlock(), kMaxEntities);
  Messages = parser.Messages();
  CutShort = !Messages.empty();
}

void TciW2DImage::FollowReading() {
  conv_->OnBeginRead = [this] { BeginRead(); };
  conv_->OnRead = [this] { DoRead(); };
  conv_->OnEndRead = [this] { EndRead(); };
}

}  // namespace cadlib
