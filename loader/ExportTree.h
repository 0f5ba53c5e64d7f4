#pragma once
// Name index over an image's exports: a character tree with one level per byte of a name.
// Each level is a doubly linked list of siblings sorted by character (unsigned, ascending,
// no two equal); a name's value sits in the node of its last byte.
#include <cstdint>
#include <string_view>

struct TExportTreeNode {
  uint8_t Character = 0;
  void* Value = nullptr;
  uint8_t HasValue = 0;
  TExportTreeNode* Parent = nullptr;
  TExportTreeNode* FirstChild = nullptr;
  TExportTreeNode* Previous = nullptr;
  TExportTreeNode* Next = nullptr;
};

class TExportTree {
 public:
  TExportTree() = default;
  TExportTree(const TExportTree&) = delete;
  TExportTree& operator=(const TExportTree&) = delete;
  ~TExportTree();

  // Stores Value under Name. False for an empty name, or when Name already has a value
  // (which stays).
  bool Add(std::string_view Name, void* Value);
  // True and Value when Name is stored; false (Value untouched) otherwise. Exact bytes.
  bool Find(std::string_view Name, void*& Value) const;

  TExportTreeNode* Root = nullptr;  // first node of the top level
};
