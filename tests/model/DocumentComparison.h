#pragma once
// Field-by-field comparison of two documents as the file keeps them: canvas settings and,
// shape by shape in stacking order, kind, vertices bit for bit, angle, colours, styles.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "document/ZarvoDoc.h"

/// Why `loaded` is not the same drawing as `original`, or success.
::testing::AssertionResult SameDrawing(const CZarvoDoc& original, const CZarvoDoc& loaded);

/// The bytes a save of `doc` writes; the document's modified flag is left as it was.
std::vector<std::uint8_t> SaveToBytes(CZarvoDoc& doc);
