#pragma once
// Block records: the BLOCK_RECORD table item each block has, and the
// BLOCK_RECORD table, a view over the BLOCKS section that hands out the
// records of the blocks.
#include <string>

#include "cadlib/model/ci_model.h"

namespace cadlib {

/// The record of one block: its name and entities are the block's.
class TciDXFBlockRecord : public TciDXFObjectEntity {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  explicit TciDXFBlockRecord(TciDXFBlock* block) : block_(block) {}
  TciDXFBlock* GetBlock() const { return block_; }
  std::string GetName() const override { return block_ ? block_->GetName() : ""; }
  void SetName(const std::string& n) override { if (block_) block_->SetName(n); }
  TciDXFConverter* GetConverter() const override;
  /// The block's entities are reached through the block only (walks of
  /// the tree would otherwise meet them twice): a record has no children
  /// and takes none. An entity handed to the record stays with the caller
  /// (a record that passed it on to its block while answering for its own
  /// empty list let the XML reader free an entity the block still held).
  bool InsertEntity(int, TciDXFEntity*) override { return false; }
  /// Entities written under a record are read into its block.
  int FromXMLSubEntities(TciNodeSample* node, TciNode* report) override;
  /// "Name" (the block's) first, then the object entity's attributes
  /// (the record's handle among them) without "Layer".
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  /// "Name" renames the block.
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;

 private:
  friend class TciDXFBlock;
  TciDXFBlock* block_;
};

/// BLOCK_RECORD: holds nothing of its own; every operation goes to the
/// converter's BLOCKS section (clearing it does nothing).
class TciDXFBlockRecords : public TciDXFTable {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciDXFBlockRecords() { item_.Name = "BLOCK_RECORD"; }
  std::string GetName() const override { return "BLOCK_RECORD"; }
  void SetName(const std::string&) override {}
  int GetCount() const override;
  /// The record of block i.
  TciDXFEntity* GetEntity(int i) const override;
  /// The record of the block BLOCKS finds by that name.
  TciDXFEntity* FindEntByName(const std::string& name) const override;
  /// Takes a record and adds its block.
  bool InsertEntity(int index, TciDXFEntity* e) override;
  /// Takes block i out of BLOCKS and answers its record.
  TciDXFEntity* DeleteEntity(int i) override;
  void Clear(bool) override {}
  /// Each record node is read into the record of the block it names (the
  /// block is made, without a handle, when BLOCKS has none of that name:
  /// BLOCKS, read after TABLES, then finds it by name). A node without a
  /// name is reported unsupported.
  int FromXMLSubEntities(TciNodeSample* node, TciNode* report) override;

 private:
  TciDXFSection* Section() const;
};

}  // namespace cadlib
