#pragma once
// The readers of outside files, each as one function of bytes, shared by the fuzz targets and
// the corpus replay test. Each aborts when a reader breaks one of its promises.

#include <cstddef>
#include <cstdint>

namespace kelvora::fuzz {

// Reads bytes as a measurement file; when the whole file was read, writing and reading the
// result again must give the same text.
void measurementFile(const std::uint8_t* data, std::size_t size);

// Reads bytes as a settings file through the bounded line reader, whose lines must be those
// of the whole text split at once.
void settingsFile(const std::uint8_t* data, std::size_t size);

// Reads bytes as a stratum file of each kind; a CLM file read whole writes back stably.
void stratumFile(const std::uint8_t* data, std::size_t size);

// Reads bytes as an exchange memory file over the defaults; the 25 lines written back read
// back to the same fields, and the data sheet built from them holds no stray control character.
void exchangeMemoryFile(const std::uint8_t* data, std::size_t size);

// Reads the bytes as a measurement file (whatever part of it reads), takes the layer table
// from the same bytes read as a CLM file, and draws the chart page on a recording surface with
// the judgement and the flow-direction analysis on. The drawing must end, no coordinate may be
// NaN (a renderer cannot clamp one), and no text handed to the surface may be longer than the
// chart's bound for what can reach the paper.
void chartPage(const std::uint8_t* data, std::size_t size);

// Reads bytes as a CSV or tab-separated grid file into an empty document, and pastes the same
// block at the grid's first and last rows and into the water levels.
void tableFile(const std::uint8_t* data, std::size_t size);

}  // namespace kelvora::fuzz
