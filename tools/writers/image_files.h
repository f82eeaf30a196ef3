// Writers of small TGA, DDS and PNG image files for tests and benchmarks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A TGA file. Pixels are given top-down, left to right, as the file's pixel values (bytes per pixel =
// Depth / 8); WriteTga stores them in the order the descriptor's origin bits say.
struct TgaFixture {
    uint8_t Type = 2;
    int32_t Width = 1;
    int32_t Height = 1;
    uint8_t Depth = 32;
    uint8_t Descriptor = 0x20;
    std::string Id;
    uint8_t MapType = 0;
    uint8_t MapEntryBits = 24;
    std::vector<uint8_t> ColorMap; // entries as stored (24-bit entries: blue, green, red)
    std::vector<uint8_t> Pixels;   // top-down, left to right
};
std::string WriteTga(const TgaFixture& tga);
// A 32-bit TGA picture of width x height whose every byte is fill.
std::string WriteSolidTga(int32_t width, int32_t height, uint8_t fill);

// A DDS file of the four-character code with levelCount in its header. The level data follow for
// levelsWritten levels (-1: as many as the header says, at least one), each level's sizes halved from
// the previous one, blocks of 16 bytes for 'DXT2' to 'DXT5' and 8 otherwise; every byte of level i is
// LevelFill(i, offset in the level).
std::string WriteDds(uint32_t width, uint32_t height, uint32_t levelCount, uint32_t fourCC,
                     int32_t levelsWritten = -1);
uint8_t LevelFill(uint32_t level, uint32_t offset);
// Bytes of level i of a DDS image as WriteDds lays it out.
uint32_t DdsLevelBytes(uint32_t width, uint32_t height, uint32_t fourCC, uint32_t level);

// A PNG file written by libpng: samples row by row as the colour type has them (bitDepth 8 or 16,
// 16-bit samples big-endian in the vector as two bytes); palette entries red, green, blue.
struct PngFixture {
    int32_t Width = 1;
    int32_t Height = 1;
    int32_t ColorType = 2; // 0 grey, 2 colour, 3 palette, 4 grey and alpha, 6 colour and alpha
    int32_t BitDepth = 8;
    bool Interlaced = false;
    std::vector<uint8_t> Palette;
    // A tRNS chunk: one alpha byte per palette entry (palette images), or one 16-bit sample (grey, two
    // bytes) or three (colour, six bytes) that marks the transparent colour, big-endian.
    std::vector<uint8_t> Transparency;
    std::vector<uint8_t> Samples;
};
std::string WritePng(const PngFixture& png);
