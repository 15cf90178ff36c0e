#pragma once
// The HEADER and ENTITIES sections of the drawing's XML form: the header
// variables as attributes of one node, and the model space written and
// read as a section of its own. Neither holds items; the converter makes
// them when XML is written or read and owns them.
#include <string>

#include "cadlib/model/ci_model.h"

namespace cadlib {

/// A section that exists for the XML form only.
class TciDXFSectionForXMLExport : public TciDXFSection {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  explicit TciDXFSectionForXMLExport(TciDXFConverter* conv) { conv_ = conv; }
  /// These sections hold no items of their own.
  bool InsertEntity(int, TciDXFEntity*) override { return false; }
  void Link(TciDXFConverter* conv) override { conv_ = conv; }
  /// Outside the section tree: no handle is given on reading.
  void EntityLoaded() override {}
};

/// HEADER: the drawing's header variables.
class TciDXFSectionHeader : public TciDXFSectionForXMLExport {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  explicit TciDXFSectionHeader(TciDXFConverter* conv);
  /// Only the header: "Name", the variables and the dimension variables;
  /// nothing without a converter unless help is asked for (then the
  /// library's defaults).
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  /// A variable into the converter's header; "ACADVer" and "CodePage" are
  /// taken and ignored; -1 for any other name.
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;
  /// The attributes are the header; no children are written.
  void ToXMLSubEntities(TciNode*, uint32_t) override {}
};

/// ENTITIES: the model space.
class TciDXFSectionEntities : public TciDXFSectionForXMLExport {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  explicit TciDXFSectionEntities(TciDXFConverter* conv);
  /// Its node with "Name", holding the model space's block.
  TciNode* ToXML(TciNode* parent, uint32_t modes) override;
  /// The model space reads the node's only child; 1 (nothing read)
  /// without a converter or when the node has not exactly one child.
  int FromXML(TciNode* source, TciNode* report) override;
};


}  // namespace cadlib
