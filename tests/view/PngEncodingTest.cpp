// The drawing's image as PNG: whatever the strips the rows are compressed in, libpng's
// strict reader gives back every pixel, with or without the alpha channel.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "view/DrawingImage.h"

namespace {

// Each case fills an image with noise, passes it through EncodePng, reads the bytes back with
// libpng's simplified API and counts the samples that differ. The opaque flag of the case sets
// what the encoder is told, what the file must report and the layout asked of the decoder. A
// separate test expects an image without pixels to be turned down with a message.
struct PngCase {
    const char* name;
    int width;
    int height;
    bool opaque;
};

class PngEncoding : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngEncoding, DecodesToTheSamePixels) {
    const PngCase& c = GetParam();
    DrawingPixels pixels;
    pixels.width = c.width;
    pixels.height = c.height;
    pixels.opaque = c.opaque;
    // Four bytes a pixel even when opaque, so source and decoded samples are indexed with
    // different strides below.
    pixels.rgba.resize(std::size_t(c.width) * std::size_t(c.height) * 4);
    // Noise does not compress, so each strip's output outgrows its first buffer.
    std::mt19937 noise(std::uint32_t(c.width * 7919 + c.height));
    // The alpha bytes get noise too; an opaque case must leave them out of the file. The seed
    // comes from the size (5 x 63 gives 39658), so a failure repeats.
    for (std::uint8_t& byte : pixels.rgba) byte = std::uint8_t(noise());

    std::vector<std::uint8_t> png;
    std::string problem;
    ASSERT_TRUE(EncodePng(pixels, png, problem)) << problem;

    png_image image{};
    // libpng refuses the read unless the version is set and the other fields are zero.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size())) << image.message;
    EXPECT_EQ(int(image.width), c.width);
    EXPECT_EQ(int(image.height), c.height);
    EXPECT_EQ((image.format & PNG_FORMAT_FLAG_ALPHA) == 0, c.opaque);
    image.format = c.opaque ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
    const std::size_t channels = c.opaque ? 3 : 4;
    std::vector<std::uint8_t> decoded(std::size_t(c.width) * std::size_t(c.height) * channels);
    // A row stride of 0 means tightly packed rows, which is what the size of the decoded buffer
    // assumes.
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, decoded.data(), 0, nullptr)) << image.message;

    std::size_t wrong = 0;
    for (std::size_t i = 0; i < std::size_t(c.width) * std::size_t(c.height); ++i)
        for (std::size_t k = 0; k < channels; ++k)
            if (decoded[i * channels + k] != pixels.rgba[i * 4 + k]) ++wrong;
    EXPECT_EQ(wrong, 0u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PngEncoding,
                         ::testing::Values(PngCase{"OnePixel", 1, 1, true},
                                           PngCase{"OnePixelWithAlpha", 1, 1, false},
                                           // Fewer rows than a strip takes: one strip.
                                           PngCase{"OneStrip", 5, 63, true},
                                           // Strips of unequal rows.
                                           PngCase{"UnevenStrips", 7, 201, false},
                                           PngCase{"ManyStrips", 300, 1000, true},
                                           PngCase{"ManyStripsWithAlpha", 300, 1000, false},
                                           PngCase{"OneRowWide", 4096, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PngEncodingErrors, AnEmptyImageIsRefused) {
    DrawingPixels pixels;
    std::vector<std::uint8_t> png{1, 2, 3};
    std::string problem;
    EXPECT_FALSE(EncodePng(pixels, png, problem));
    EXPECT_EQ(problem, "the image is empty");
}

}  // namespace
