#pragma once
// Raster images (an IMAGEDEF naming the picture file, IMAGE entities
// placing it) and OLE frames (an embedded object kept as its bytes and
// shown as its frame: nothing here can run or draw OLE contents).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cadlib/model/ci_model.h"
#include "platform/bitmap.h"

namespace cadlib {

/// True for names beginning "http://" or "www.".
bool IsFileOnWeb(const std::string& name);
/// Loads the picture; a missing file is tried by its bare name in the
/// current folder. True when the picture holds an image afterwards.
bool LoadPictureFromDisk(platform::Bitmap& picture, const std::string& fileName);

class TciDXFImageEnt;

/// The definition of a raster image: the file and its loaded picture,
/// shared by the images that use it.
class TciDXFImageDef : public TciDXFOwneredItem, public TciReferrers {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  ~TciDXFImageDef() override { NotifyReferences(this); }
  std::string FileName;
  /// The loaded picture (empty when the file could not be read).
  const std::shared_ptr<platform::Bitmap>& Picture() const { return picture_; }
  /// The picture's size in pixels; (0, 0, 0) without one.
  TFPoint GetSize() const;
  /// The file name without folders ("\", "/" or ":") and extension.
  std::string GetImageName() const;
  /// Reads the file (never a web address); errors leave no picture.
  void LoadedInternal(TciDXFConverter* conv) override;
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;

 private:
  std::shared_ptr<platform::Bitmap> picture_;
};

/// The transparent colour of a picture as its top-left pixel would give
/// it: the flag and the colour are left as they are (no picture says its
/// own transparent colour that way).
void GetColorByLeftTopPixel(const platform::Bitmap* picture, bool& transparent, uint32_t& color);

/// A raster image: the picture spread over the parallelogram of Point,
/// Size.X pixels along UVector and Size.Y pixels along VVector.
class TciDXFImageEnt : public TciCADBasePolyline {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciDXFImageEnt() { flags_ = 3; }
  ~TciDXFImageEnt() override;
  TciDXFImageEnt(const TciDXFImageEnt&) = delete;
  TciDXFImageEnt& operator=(const TciDXFImageEnt&) = delete;
  TciEntityKind GetEntType() const override { return ekImage; }
  /// A picture is always drawn as a picture.
  bool IsOnePixelOptimisationValid() const override { return false; }

  TFPoint UVector{1, 0, 0}, VVector{0, 1, 0};
  TFPoint Size{1, 1, 1};
  /// 1 rectangular, other values polygonal.
  uint8_t ClipType = 1;
  bool ClippingOn = false;
  /// The clip outline in pixel coordinates.
  std::vector<TF2DPoint> ClipVertices;
  uint32_t TransparentColor = 0xFFFFFF;
  bool GetTransparency() const { return flags_ & 8; }
  void SetTransparency(bool v) { flags_ = v ? flags_ | 8 : flags_ & ~8; }

  /// The image flags: a monochrome picture (drawn inverted on a black
  /// background), and a picture made here rather than read from a file.
  bool GetMnChrome() const { return imageFlags_ & 1; }
  void SetMnChrome(bool v) { imageFlags_ = uint8_t(v ? imageFlags_ | 1 : imageFlags_ & ~1); }
  /// The monochrome flag follows the picture: set for a one-bit picture.
  void SetMonoChrome() { SetMnChrome(picture_ && picture_->Monochrome()); }
  bool GetInternal() const { return imageFlags_ & 2; }
  void SetInternal(bool v) { imageFlags_ = uint8_t(v ? imageFlags_ | 2 : imageFlags_ & ~2); }
  /// Replaces the reduced copy by a copy of the bitmap (its kind stays).
  void SetImgLittle(const platform::Bitmap& bitmap) { little_ = std::make_unique<platform::Bitmap>(bitmap); }
  /// The picture in its bitmap form. Every picture here is a
  /// `platform::Bitmap` of 32-bit pixels already (files are decoded into
  /// one; there are no metafiles or device-dependent bitmaps to convert),
  /// so there is nothing to do.
  void ChangeGraphic() {}
  /// Fixed answers: no turn of its own, no animation, no update.
  int GetRotate() const { return 0; }
  void SetRotate(int) {}
  bool GetAnimate() const { return false; }
  bool PictureUpdate() { return false; }

  /// The corners: Point, + width, + height, + both.
  TFPoint Point1() const;
  TFPoint Point2() const;
  TFPoint Point3() const;

  TciDXFImageDef* GetImageDef() const { return def_; }
  /// Lets the old definition go, takes the new one and its picture.
  void SetImageDef(TciDXFImageDef* def);
  /// The definition a reader names; linked by `Link`.
  void SetImageDefName(const std::string& name) { defName_ = name; }
  /// The definition a reader names by handle; linked by `Link` (after the
  /// name).
  uint64_t ImageDefHandle = 0;
  /// The definition's picture, an own one, or null.
  const std::shared_ptr<platform::Bitmap>& Picture() const { return picture_; }
  /// True when the picture is the entity's own (not the definition's).
  bool HasOwnPicture() const { return picture_ && (!def_ || picture_ != def_->Picture()); }
  /// Gives the entity an own copy of the image; the monochrome flag
  /// follows it and the transparent colour is set anew from it
  /// (`SetDefaultTransparentColor`).
  void SetImage(const platform::Bitmap& image);
  /// The transparent colour back to white; then, with a picture (the
  /// definition's when `def` is given, else `graphic`), the colour and the
  /// transparency flag are what `GetColorByLeftTopPixel` answers for it.
  void SetDefaultTransparentColor(const platform::Bitmap* graphic, const TciDXFImageDef* def);
  /// The kind name, with "w x h" of the picture when there is one.
  std::string GetImageName() const;
  /// Turns the image by a multiple of 90 degrees about its centre (the
  /// angle rounded and cut down to one); false for less than 90. The
  /// reduced copy turns with the picture.
  bool DoRotate(TciDXFConverter* conv, double angle);

  /// Remakes the reduced copy the drawing uses when the image shows at a
  /// quarter (kind 4) or an eighth (kind 8) of its pixel size or less.
  /// Pictures of up to 1.2 * 2^24 pixels get none. A one-bit picture is
  /// reduced by the kind (`ReduceBitmap4`, `ReduceBitmap8`), and any other
  /// kind makes none for it; other pictures are reduced to 4096 pixels on
  /// their long side whatever the kind.
  void CreateImgLittle(int kind);
  /// The reduced copy, or null.
  const platform::Bitmap* ImgLittle() const { return little_.get(); }
  /// 4 or 8 for a one-bit picture's copy; 0 otherwise.
  int LittleKind() const { return littleKind_; }
  /// The copy for drawing at 1/kind of the pixel size, made when there is
  /// none yet or a one-bit picture's copy is of the other kind; null when
  /// the picture gets none.
  const platform::Bitmap* LittleFor(int kind);

  /// How the image is exported: the index and mode `GetExportImageIndex`
  /// is asked with.
  int32_t ExportIndex = -1;
  uint8_t ExportMode = 0;
  /// The blocks of at most 7 MiB of pixel data a picture too large for one
  /// is exported in; 0 without a picture.
  int GroupCountEntities() const;
  /// An image exported in blocks keeps one point per block in its group.
  bool GroupExists() const override;
  bool GroupHasAddedEntities() const override { return true; }
  bool GroupFill(TciDXFConverter* conv) override;

  void RemoveReferenceNotification(TciDXFEntity* e) override;
  void Link(TciDXFConverter* conv) override;
  /// Lets the reduced copy go, takes the definition's picture when it has
  /// none yet; the outline is the clip boundary (`ClipOutline`).
  void LoadedInternal(TciDXFConverter* conv) override;
  TFRect GetBox() const override;
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  /// Reads "UVector", "VVector", "Size", "ImageDef", "FileName" (a picture
  /// of its own, whose pixels give the size) and the element "Calc", which
  /// works the vectors out after the size: with "Calc" 0 from the corners
  /// "Point1" and "Point2" at the end of the width and the height, with 1
  /// from "Width" and "Height" in drawing units turned by "Angle".
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;
  /// The common properties, point, extrusion and thickness; from another
  /// image also its placing and clip, the image flags and its definition.
  /// A source that shows a picture of its own (none of a definition) gives
  /// the copy an own copy of that picture, without a definition. The
  /// transparency and its colour are copied; the reduced copy is not.
  void AssignEntity(const TciDXFEntity& source);

 private:
  int CalcFromXML(TciNodeSample* node);
  void SetPicture(std::shared_ptr<platform::Bitmap> picture);
  void FreeLittle();
  TciDXFImageDef* def_ = nullptr;
  std::string defName_;
  std::shared_ptr<platform::Bitmap> picture_;
  std::unique_ptr<platform::Bitmap> little_;
  int littleKind_ = 0;
  uint8_t imageFlags_ = 0;
};

/// Pictures on the web are not loaded: false, the picture unchanged.
inline bool LoadPictureFromWEB(platform::Bitmap& /*picture*/, const std::string& /*url*/) { return false; }

/// 0 with a definition; else 1 for mode -1, or when both edges run along
/// multiples of 90 degrees and the flag is set; else 2.
int GetExportImageIndex(const TciDXFImageEnt* image, int mode, bool flag);

/// An embedded object in the rectangle of Point and Point1. Its bytes are
/// kept as read; there is no OLE here, so it never has a live object and
/// is drawn as its frame.
class TciDXFOle2Frame : public TciDXFCustomVertex {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciEntityKind GetEntType() const override { return ekOle2Frame; }
  std::string Data;
  TFPoint Point1;
  uint8_t ObjectType = 2;
  uint8_t Aspect = 1;
  int32_t Mode = 0;
  TFPoint GetPosition() const { return Point; }
  /// Moves the frame with its second corner.
  void SetPosition(const TFPoint& p);
  TFPoint GetSize() const;
  /// Keeps the frame's orientation.
  void SetSize(const TFPoint& s);
  bool GetIsLink() const { return false; }
  std::string GetFileName() const { return ""; }
  TFRect GetBox() const override;
  /// The one-point copy; from another frame also the aspect, the bytes,
  /// the object type, the mode and the second corner.
  void AssignEntity(const TciDXFEntity& source);
  /// The frame's four sides.
  std::vector<TFPoint> FrameOutline() const;
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;
};

/// An embedded object as the frame's drawing asks it. There is no OLE
/// here, so no frame holds one; the drawing and export code take the
/// extent of whatever stands for it.
class IciOleObject {
 public:
  virtual ~IciOleObject() = default;
  /// The object's extent in that aspect in HIMETRIC units (0.01 mm);
  /// false when the object cannot tell.
  virtual bool GetExtent(int aspect, TPoint& himetric) const = 0;
};

/// The object's extent in that aspect in screen pixels: HIMETRIC times the
/// screen's logical pixels per inch (across, down) over 2540, rounded to
/// the nearest; false for no object or one that cannot tell (`size`
/// unchanged).
bool GetOleExtents(const IciOleObject* obj, int aspect, TPoint& size);

void RegisterImageClasses();

}  // namespace cadlib
