// A Matroska movie through the file reader (and the in-memory reader, which must agree).
#include "fuzz/FuzzTarget.h"
#include "render/movie/MovieFile.h"

OV_FUZZ_TARGET(data, size) {
    auto fromFile = OV::Render::ReadMovieFile(OV::Fuzz::WriteInput("movie.mkv", std::span(data, size)));
    auto fromMemory = OV::Render::ReadMovieContainer(std::span(data, size), "movie.mkv");
    if (bool(fromFile) != bool(fromMemory)) FuzzFail("the file and memory movie readers disagree");
    if (fromFile && (fromFile->frames.size() != fromMemory->frames.size() ||
                     fromFile->frameBytes != fromMemory->frameBytes || fromFile->soundtrack != fromMemory->soundtrack))
        FuzzFail("the file and memory movie readers read different movies");
}
