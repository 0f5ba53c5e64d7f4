/*
 * Builds, searches and frees a tree of name bytes: Next leads to the greater siblings, FirstChild
 * to the next byte of the name. Add and Find both walk down from Root one byte at a time. Add
 * keeps the links such that each node hangs from exactly one FirstChild, Next or Root, which is
 * how the destructor reaches each node once.
 */
#include "loader/ExportTree.h"

#include <vector>

TExportTree::~TExportTree() {
  // Without recursion: a name from an image may be as long as the image.
  std::vector<TExportTreeNode*> pending;
  if (Root != nullptr) pending.push_back(Root);
  while (!pending.empty()) {
    TExportTreeNode* node = pending.back();
    pending.pop_back();
    if (node->FirstChild != nullptr) pending.push_back(node->FirstChild);
    if (node->Next != nullptr) pending.push_back(node->Next);
    delete node;
  }
}

bool TExportTree::Add(std::string_view Name, void* Value) {
  if (Name.empty()) return false;
  TExportTreeNode* node = Root;
  TExportTreeNode* last = nullptr;
  for (size_t i = 0; i < Name.size(); i++) {
    uint8_t c = uint8_t(Name[i]);
    if (node == nullptr) {
      // The rest of the name is new: one node per byte, each below the one before.
      for (size_t j = i; j < Name.size(); j++) {
        auto* created = new TExportTreeNode;
        created->Character = uint8_t(Name[j]);
        created->Parent = last;
        if (last != nullptr)
          last->FirstChild = created;
        else
          Root = created;
        last = created;
      }
      break;
    }
    while (node->Character < c && node->Next != nullptr) node = node->Next;
    if (node->Character == c) {
      last = node;
      node = node->FirstChild;
      continue;
    }
    // No sibling equals c here: node is either the last one, still smaller, or the first greater
    // one.
    auto* created = new TExportTreeNode;
    created->Character = c;
    created->Parent = node->Parent;
    if (node->Character < c) {  // end of the level: append
      created->Next = node->Next;
      if (node->Next != nullptr) node->Next->Previous = created;
      created->Previous = node;
      node->Next = created;
    } else {  // insert before the first greater sibling
      created->Next = node;
      created->Previous = node->Previous;
      if (node->Previous != nullptr) node->Previous->Next = created;
      node->Previous = created;
      // A node with no Previous heads its level, so the link from above must move to it. Adding
      // "AB" after "AC" puts B before C and makes B the FirstChild of A.
      if (created->Previous == nullptr) {
        if (created->Parent != nullptr)
          created->Parent->FirstChild = created;
        else
          Root = created;
      }
    }
    last = created;
    // A null node sends the next byte into the chain branch above, which hangs the rest under
    // last.
    node = nullptr;
  }
  // Adding "AB" after "ABC" creates no node and only marks B; HasValue, not Value, decides, so a
  // stored null counts.
  if (last == nullptr || last->HasValue != 0) return false;
  last->Value = Value;
  last->HasValue = 1;
  return true;
}

bool TExportTree::Find(std::string_view Name, void*& Value) const {
  if (Name.empty()) return false;
  const TExportTreeNode* node = Root;
  for (size_t i = 0; i < Name.size(); i++) {
    uint8_t c = uint8_t(Name[i]);
    while (node != nullptr && node->Character != c) node = node->Next;
    if (node == nullptr) return false;
    if (i + 1 == Name.size() && node->HasValue != 0) {
      Value = node->Value;
      return true;
    }
    node = node->FirstChild;
  }
  return false;
}
