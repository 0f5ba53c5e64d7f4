/*
 * Checks the character tree that maps export names to addresses, both by its answers and by its
 * links. Names go in through Add and come back through Find, which must match whole names only and
 * leave the output value alone on a miss. Where structure matters, CheckedNames walks the tree
 * from Root, verifies each level and collects the stored names into a std::map, which the random
 * test compares with a map filled alongside the tree. The remaining tests cover edge cases: empty
 * names, null values, bytes above 0x7F and a very long name.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "loader/DLLLoader.h"

namespace {

// Makes recognisable marker values; they are only compared, never dereferenced.
void* Pointer(uintptr_t value) {
  return reinterpret_cast<void*>(value);
}

// Walks the whole tree and checks what every level must keep: siblings sorted by character
// without repeats, linked both ways, first of a level is its parent's FirstChild (or Root),
// one Parent per level. Returns the stored names with their values.
void CheckLevel(const TExportTreeNode* first, const TExportTreeNode* parent, const std::string& prefix,
                std::map<std::string, void*>& names) {
  // A fatal assertion returns from this call only, so callers carry on after a broken level. The
  // recursion goes one call deeper per character, which suits the short names used here but not
  // the 200000-byte one.
  ASSERT_EQ(first->Previous, nullptr);
  const TExportTreeNode* previous = nullptr;
  for (const TExportTreeNode* node = first; node != nullptr; node = node->Next) {
    EXPECT_EQ(node->Parent, parent);
    EXPECT_EQ(node->Previous, previous);
    if (previous != nullptr) {
      EXPECT_LT(previous->Character, node->Character);
    }
    std::string name = prefix + char(node->Character);
    // Inner nodes may end a name too, as "Get" does on the way to "GetSharedMem", so the value is
    // collected whether or not there are children.
    if (node->HasValue) names[name] = node->Value;
    if (node->FirstChild != nullptr)
      CheckLevel(node->FirstChild, node, name, names);
    else
      EXPECT_TRUE(node->HasValue) << "a leaf without a name ends at " << name;
    previous = node;
  }
}

std::map<std::string, void*> CheckedNames(const TExportTree& tree) {
  std::map<std::string, void*> names;
  if (tree.Root != nullptr) CheckLevel(tree.Root, nullptr, "", names);
  return names;
}

TEST(ExportTree, LaterSmallerCharacterBecomesRoot) {
  TExportTree tree;
  EXPECT_TRUE(tree.Add("b", Pointer(1)));
  EXPECT_TRUE(tree.Add("a", Pointer(2)));
  ASSERT_NE(tree.Root, nullptr);
  EXPECT_EQ(tree.Root->Character, 'a');
  ASSERT_NE(tree.Root->Next, nullptr);
  EXPECT_EQ(tree.Root->Next->Character, 'b');
  EXPECT_EQ(tree.Root->Next->Previous, tree.Root);
  void* value = nullptr;
  EXPECT_TRUE(tree.Find("a", value));
  EXPECT_EQ(value, Pointer(2));
  EXPECT_TRUE(tree.Find("b", value));
  EXPECT_EQ(value, Pointer(1));
}

TEST(ExportTree, NamesAreFoundOnlyExactly) {
  TExportTree tree;
  void *p = Pointer(0x10), *q = Pointer(0x20), *r = Pointer(0x30);
  ASSERT_TRUE(tree.Add("GetSharedMem", p));

  void* value = Pointer(0x99);
  EXPECT_TRUE(tree.Find("GetSharedMem", value));
  EXPECT_EQ(value, p);
  value = Pointer(0x99);
  // In turn: a prefix, a longer name, an extra first character, the wrong case and a single
  // letter.
  for (const char* miss : {"GetShared", "GetSharedMemX", "XGetSharedMem", "getsharedmem", "G"}) {
    EXPECT_FALSE(tree.Find(miss, value)) << miss;
    EXPECT_EQ(value, Pointer(0x99)) << "a failed find leaves Value alone";
  }

  EXPECT_FALSE(tree.Add("GetSharedMem", q)) << "a stored name keeps its first value";
  EXPECT_TRUE(tree.Find("GetSharedMem", value));
  EXPECT_EQ(value, p);

  EXPECT_TRUE(tree.Add("Get", r)) << "a prefix of a stored name is a new name";
  EXPECT_TRUE(tree.Find("Get", value));
  EXPECT_EQ(value, r);
  EXPECT_TRUE(tree.Find("GetSharedMem", value));
  EXPECT_EQ(value, p);
}

TEST(ExportTree, EmptyNameIsNeitherAddedNorFound) {
  TExportTree tree;
  EXPECT_FALSE(tree.Add("", Pointer(1)));
  void* value = Pointer(7);
  EXPECT_FALSE(tree.Find("", value));
  EXPECT_EQ(tree.Root, nullptr);
  tree.Add("a", Pointer(1));
  EXPECT_FALSE(tree.Find("", value));
  EXPECT_EQ(value, Pointer(7));
}

// A null address is a valid value, for an export that couldn't be resolved. Find must therefore
// report presence by its result, and a second Add is refused although the stored value is null.
TEST(ExportTree, NullValueIsStoredLikeAnyOther) {
  TExportTree tree;
  EXPECT_TRUE(tree.Add("Unresolved", nullptr));
  void* value = Pointer(5);
  EXPECT_TRUE(tree.Find("Unresolved", value));
  EXPECT_EQ(value, nullptr);
  EXPECT_FALSE(tree.Add("Unresolved", Pointer(6)));
}

TEST(ExportTree, BytesCompareUnsigned) {
  TExportTree tree;
  ASSERT_TRUE(tree.Add("\xff", Pointer(1)));
  ASSERT_TRUE(tree.Add("\x7f", Pointer(2)));
  // The explicit length keeps the zero byte; built from the literal alone, the string would be
  // empty and Add would refuse it.
  ASSERT_TRUE(tree.Add(std::string("\x00", 1), Pointer(3)));
  ASSERT_TRUE(tree.Add("\x80", Pointer(4)));
  auto names = CheckedNames(tree);
  EXPECT_EQ(names.size(), 4u);
  // Unsigned order is 00, 7F, 80, FF. With signed characters 0x80 would be -128 and would come
  // first.
  EXPECT_EQ(tree.Root->Character, 0x00);
}

// Every insertion order of a mixed set of names gives the same sorted levels and answers.
TEST(ExportTree, KeepsInvariantsForRandomNames) {
  // The fixed seed gives the same names on every run, so a failure can be repeated.
  std::mt19937 random(20261215);
  for (int round = 0; round < 50; round++) {
    TExportTree tree;
    std::map<std::string, void*> expected;
    for (int i = 0; i < 200; i++) {
      // Lengths run from 1 to 6 over six characters, so 200 draws bring many shared prefixes and
      // repeated names.
      std::string name(1 + random() % 6, '\0');
      for (char& c : name) c = "abAB\x01\xfe"[random() % 6];
      void* value = Pointer(0x1000 + i);
      // emplace keeps the first value of a repeated name, which is the rule Add must follow as
      // well.
      bool isNew = expected.emplace(name, value).second;
      ASSERT_EQ(tree.Add(name, value), isNew) << name;
    }
    ASSERT_EQ(CheckedNames(tree), expected);
    for (const auto& [name, value] : expected) {
      void* found = nullptr;
      ASSERT_TRUE(tree.Find(name, found));
      EXPECT_EQ(found, value);
    }
  }
}

TEST(ExportTree, VeryLongNameIsStoredAndFreed) {
  TExportTree tree;
  std::string name(200000, 'x');
  ASSERT_TRUE(tree.Add(name, Pointer(1)));
  void* value = nullptr;
  EXPECT_TRUE(tree.Find(name, value));
  // One byte shorter, this name follows the same chain of nodes but stops at one that holds no
  // value.
  EXPECT_FALSE(tree.Find(name.substr(1), value));
}  // the destructor must not recurse once per byte

}  // namespace
