#pragma once
// The picture classes of DWF content: `TciDWFImage` reads a DWF or DWFx
// file (a classic single W2D stream, or a package whose manifest lists one
// W2D or W3D stream per sheet, each sheet a layout of its own) and
// `TciW2DImage` reads a bare W2D stream into model space.
#include <cstdint>
#include <string>
#include <vector>

#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/dwf/ci_w2d.h"

namespace cadlib {

class TciDXFLayout;

class TciDWFImage : public TciCADImage {
 public:
  /// EciUnzipFile "Cannot unpack stream" for an archive whose directory
  /// cannot be read; EInvalidGraphic "There are no W2D files in this DWF
  /// package" when the manifest lists no sheet, "Invalid DWF data" when a
  /// sheet's stream cannot be extracted; the W2D reader's errors for a
  /// malformed stream. The reading tells its progress; a stop asked from
  /// it (`StopLoading`) ends the reading at the next opcode and keeps what
  /// was read.
  void LoadFromStream(const std::string& data) override;
  /// DWF line weights are drawn at a quarter of their value.
  double ApplyLineWeightFactor(double mm) const override { return mm * 0.25; }
  /// What was not read but did not stop the file (sheets of a kind not
  /// read, compressed blocks that cannot be expanded).
  std::vector<std::string> Messages;
  /// True when the data is a classic single-stream DWF (version 0.55 or
  /// older).
  static bool IsClassicDWF(const std::string& data);

 private:
  // Parses one sheet's stream, which starts at `base` of the read position
  // and takes `size` of it.
  void ParseInto(TwxdParser& parser, TciDXFLayout* layout, const std::string& stream, int64_t base, int64_t size);
  // The converter's read notifications become the picture's progress.
  void FollowReading();
  TciW2DState state_;
};

class TciW2DImage : public TciCADImage {
 public:
  /// Keeps at most this many entities of one stream.
  static constexpr std::size_t kMaxEntities = 500000;
  /// Progress and a stop as for `TciDWFImage`.
  void LoadFromStream(const std::string& data) override;
  /// As for `TciDWFImage`: a quarter of the weight.
  double ApplyLineWeightFactor(double mm) const override { return mm * 0.25; }
  std::vector<std::string> Messages;

 private:
  void FollowReading();
};

}  // namespace cadlib
