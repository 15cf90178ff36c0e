// The DXF reader's entities that carry pictures or the data of other
// programs: raster images and wipeouts with their definitions, OLE frames,
// proxy entities and meshes, ACIS solids, and kinds kept as they come.
#include "cadlib/dxf/ci_dxf_reader_internal.h"

namespace cadlib {
namespace dxf {

// Entities of kinds the model holds in the least form.
// IMAGE and WIPEOUT: the parallelogram of the picture (a wipeout's is
// placed like an image's), its clip outline in pixel coordinates and, for
// an image, its definition by handle (linked once OBJECTS are read).
template <class TFrame>
class TdxfRasterFrame : public TdxfEntity {
 public:
  void ReadProperty() override {
    const int c = R().Code();
    // 340 names an image's definition; the other handles (a wipeout's
    // 340 and 360, an image's reactor 360) and the 310 bytes mean nothing
    // to the frame.
    if (c == 340) {
      defHandle_ = uint64_t(R().GetHandle());
      return;
    }
    TdxfEntity::ReadProperty();
    if (c == 24) clip_.push_back({points[4].X, points[4].Y});
    else if (c == 280) clipping_ = R().GetInt() != 0;
  }
  void Commit() override {
    TdxfEntity::Commit();
    auto* f = dynamic_cast<TFrame*>(entity);
    if (!f) return;
    f->SetFlags(Int(70));
    f->ClipType = uint8_t(Int(71));
    f->ClippingOn = clipping_;
    f->ClipVertices = clip_;
    f->Point = points[0];
    f->UVector = points[1];
    f->VVector = points[2];
    f->Size = points[3];
    if constexpr (std::is_same_v<TFrame, TciDXFImageEnt>) f->ImageDefHandle = defHandle_;
  }

 private:
  uint64_t defHandle_ = 0;
  bool clipping_ = false;
  std::vector<TF2DPoint> clip_;
};

// IMAGEDEF: the picture's file, kept among the drawing's image definitions
// under the file's name.
class TdxfImageDef : public TdxfEntity {
 public:
  void Commit() override {
    CommitHandle();
    auto* d = dynamic_cast<TciDXFImageDef*>(entity);
    TciDXFEntity* defs = R().Converter()->Objects()->FindEntByName("IMAGEDEFS");
    if (!d || !defs) return;
    d->FileName = strings[1];
    d->SetName(d->GetImageName());
    attached = defs->AddEntity(d) >= 0;
  }
};

// OLEFRAME, OLE2FRAME: the frame's corners and the embedded object's bytes
// (a compound document, after a head of the writer's own).
class TdxfOLE : public TdxfEntity {
 public:
  void ReadProperty() override {
    TdxfEntity::ReadProperty();
    if (R().Code() != 310) return;
    const std::string chunk = R().GetString();
    if (!started_ && chunk.compare(0, 4, "D0CF") == 0) started_ = true;
    (started_ ? data_ : header_) += chunk;
  }
  void Commit() override {
    TdxfEntity::Commit();
    auto* f = dynamic_cast<TciDXFOle2Frame*>(entity);
    if (!f) return;
    const std::string header = HexToBinary(header_);
    auto headerPoint = [&](std::size_t at) {
      double v[3];
      std::memcpy(v, header.data() + at, sizeof v);
      return TFPoint{v[0], v[1], v[2]};
    };
    if (Int(70) > 1 || (header.empty() && pointGiven)) {
      // Version 2 gives the corners as groups; so does a frame without a
      // head (the DWG reader hands them over that way).
      f->Point = points[0];
      f->Point1 = points[1];
      f->ObjectType = uint8_t(Int(71));
      f->Mode = Int(72);
    } else if (header.size() >= 106) {
      f->Point = headerPoint(2);
      f->Point1 = headerPoint(50);
      int32_t tile;
      std::memcpy(&tile, header.data() + 102, sizeof tile);
      f->Mode = tile ^ 1;
    }
    if (header.size() > 120) f->Aspect = uint8_t(header[120]);
    f->Data = HexToBinary(data_);
  }

 private:
  std::string header_, data_;
  bool started_ = false;
};

class TdxfStored : public TdxfEntity {
 public:
  void Commit() override {
    TdxfEntity::Commit();
    auto* s = dynamic_cast<TciDXFStoredEntity*>(entity);
    if (!s) return;
    s->SetFlags(Int(70));
    s->Extrusion = extrusion;
    s->Point = points[0];
    s->Point1 = points[1];
    // A hatch's 10 is its elevation point, not a place in the drawing.
    s->HasPoint = pointGiven && s->DxfName != "HATCH" && s->DxfName != "MPOLYGON";
    s->Height = Real(40);
    s->Rotation = Real(50);
    s->Text = strings[1];
    s->SetName(Trim(strings[2]));
  }
};

// ACAD_PROXY_ENTITY, MESH: the proxy graphics of groups 310, collected as
// bytes and decoded once into the entities the proxy holds.
class TdxfProxy : public TdxfEntity {
 public:
  void ReadProperty() override {
    if (R().Code() == 310) {
      graphics_ += HexToBinary(R().GetString());
      return;
    }
    TdxfEntity::ReadProperty();
  }
  void Commit() override {
    TdxfEntity::Commit();
    auto* p = dynamic_cast<TciDXFProxy*>(entity);
    if (!p || graphics_.empty()) return;
    LoadProxyGraphics(p, R().Converter(), graphics_);
  }

 private:
  std::string graphics_;
};

TciDXFEntity* MakeProxy() { return new TciDXFProxy; }
TciDXFEntity* MakeMeshProxy() {
  auto* p = new TciDXFProxy;
  p->DxfName = "MESH";
  return p;
}

// REGION, BODY, 3DSOLID, SURFACE and PLANESURFACE: the ACIS data,
// scrambled, a group 1 per line and groups 3 going on with a long one (a
// line ending in "|" is complete: a 3 after it starts a new one); binary
// ACIS data (SAB) comes in groups 310, as the DWG reader hands it on.
class TdxfAcis : public TdxfEntity {
 public:
  std::vector<std::string> lines;
  std::string binary;
  void ReadProperty() override {
    const int c = R().Code();
    if (c == 1) {
      lines.push_back(R().GetString());
    } else if (c == 3) {
      if (!lines.empty() && !lines.back().empty() && lines.back().back() != '|')
        lines.back() += R().GetString();
      else
        lines.push_back(R().GetString());
    } else if (c == 310) {
      binary += HexToBinary(R().GetString());
    } else {
      TdxfEntity::ReadProperty();
    }
  }
  void Commit() override {
    TdxfEntity::Commit();
    auto* a = dynamic_cast<TciDXFACISEntity*>(entity);
    if (!a) return;
    if (lines.empty() && IsSatBinaryFile(binary)) a->LoadFromStream(binary, false);
    else a->SetProprietaryData(lines);
  }
};

// The makers the table of object names takes.
template std::unique_ptr<TdxfObject> Make<TdxfImageEnt>();
template std::unique_ptr<TdxfObject> Make<TdxfWipeout>();
template std::unique_ptr<TdxfObject> Make<TdxfImageDef>();
template std::unique_ptr<TdxfObject> Make<TdxfOLE>();
template std::unique_ptr<TdxfObject> Make<TdxfProxy>();
template std::unique_ptr<TdxfObject> Make<TdxfAcis>();

}  // namespace dxf
}  // namespace cadlib
