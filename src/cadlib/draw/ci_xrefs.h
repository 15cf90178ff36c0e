#pragma once
// External references in the drawing model: the reference child of a
// block that holds the referenced drawing (read from its file when the
// block loads, or handed over by code), walked under the insert of the
// block; the insert that attaches a drawing file to a layout when loaded.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cadlib/model/ci_model.h"

namespace cadlib {

/// The referenced drawing inside its block.
class TciDXFXref : public TciDXFObjectEntity {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  ~TciDXFXref() override;
  TciEntityKind GetEntType() const override { return ekXRef; }
  std::string GetName() const override { return name_; }
  void SetName(const std::string& name) override { name_ = name; }
  /// The block that holds it (nil outside one).
  TciDXFBlock* GetBlock() const;
  /// The block's layer.
  TciDXFLayer* GetLayer() const override;
  /// The referenced model's box (bad without a drawing).
  TFRect GetBox() const override { return box_; }
  bool CanDraw() const override { return true; }
  /// The file read, as found.
  std::string FileName;
  /// The picture of the referenced drawing (shared by the references to
  /// one file) and its converter.
  const std::shared_ptr<TciCADImage>& GetPicture() const { return picture_; }
  void SetPicture(std::shared_ptr<TciCADImage> picture);
  TciDXFConverter* XConverter() const { return xconv_; }
  /// The drawing takes `conv` as its parent, the box its model's.
  void LoadedInternal(TciDXFConverter* conv) override;
  /// Proc(self), then the referenced model walked with the walk's own
  /// record (so under the insert's matrix); a drawing already being walked
  /// on the way here walks nothing.
  int Invoke(TciDXFConverter* conv, const TciCADEntityProc& proc, const TciCADEntityProc& finish) override;
  /// Reads the drawing file `fileName` names for the drawing `conv`: the
  /// path as named (backslashes as slashes, a drive letter or root
  /// dropped) from the folder of `conv`'s file, its bare name in that folder, then each
  /// search path (`conv`'s own when nil). A name without extension tries
  /// ".dwg", then ".dxf". Names beginning with two slashes are never
  /// found. The name becomes the file's without folder and extension.
  /// True when a drawing was read; errors are not passed on.
  bool AddCADImage(TciDXFConverter* conv, const std::string& fileName,
                   const std::vector<std::string>* searchPaths);
  /// No XML form: the block's path reads the drawing again.
  TciNode* ToXML(TciNode*, uint32_t) override { return nullptr; }
  /// Listed among the references of `conv` (nil: of none).
  void ListWith(TciDXFConverter* conv);

 private:
  TciDXFConverter* listedIn_ = nullptr;
  std::string name_;
  std::shared_ptr<TciCADImage> picture_;
  TciDXFConverter* xconv_ = nullptr;
  TFRect box_ = BadRect();
};

/// An insert that attaches the drawing file it names to a layout when it
/// is loaded: the drawing comes in through the converter's `AddXRef` at the
/// insert's place, scale and turn, and the insert made there is kept.
class TciDXFInsertXRef : public TciDXFInsert {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  std::string FileName;
  TciDXFLayout* Layout = nullptr;
  TciDXFInsert* CreatedInsert = nullptr;
  /// Without a layout nothing is read; a file that is no drawing is
  /// passed over; a reading error goes on to the caller.
  void LoadedInternal(TciDXFConverter* conv) override;
};

/// The file a reference names, found as `TciDXFXref::AddCADImage` looks
/// for it ("" when it is nowhere).
std::string FindXRefFile(const TciDXFConverter* conv, const std::string& named,
                         const std::vector<std::string>& searchPaths);
/// The same for a reference of the drawing file `drawingFile` ("" for a
/// drawing that has no file: only the search paths are looked in).
std::string FindXRefFile(const std::string& drawingFile, const std::string& named,
                         const std::vector<std::string>& searchPaths);

/// References inside references are read this deep.
constexpr int cnstMaxXRefNesting = 8;
/// A referenced file larger than this is not read.
constexpr std::uintmax_t cnstMaxXRefFileBytes = std::uintmax_t{1} << 30;

// `GetContainerLayer` (built in ci_xrefs.cpp) is declared with the walk's
// effective attributes in the model (ci_model.h): `EntLayer` takes it.

}  // namespace cadlib
