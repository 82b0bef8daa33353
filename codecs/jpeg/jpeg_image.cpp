// SPDX-License-Identifier: MIT
#include "codecs/jpeg/jpeg_image.h"

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>  // jpeglib.h uses FILE without including it
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

// libjpeg is C and reports an error by calling error_exit, which must not return. Ours copies
// libjpeg's text and jumps back to the setjmp made before the first call into the library, in
// the one function per direction (Decompress, Compress) that calls it; that function turns the
// text into EJPEGError. Between the setjmp and the jump lie only libjpeg's frames and our
// functions with trivially destructible locals, so the jump skips no destructor. Everything
// the library allocates belongs to a compression or decompression object owned by the caller
// of that function, whose destructor releases it on every path.

namespace vistrel {
namespace {

constexpr int BGRComponents = 3;
constexpr int CMYKComponents = 4;
constexpr std::size_t OutputBufferSize = 64 * 1024;
constexpr int BGRXComponents = 4;
constexpr int MaxSample = 255;
// Progressive and multi-scan files keep every coefficient, two bytes a sample, until the last
// scan. Without a limit a file of a few bytes could claim hundreds of megabytes before the
// bitmap even exists; this one leaves room for one component of MaxPicturePixels and the
// small buffers.
constexpr long MaxWorkMemory = 2 * MaxPicturePixels + 16 * 1024 * 1024;

struct TErrorManager {
    jpeg_error_mgr pub;  // first, so that libjpeg's pointer to it is a pointer to the whole
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    // Ours, when the message is one of our designed texts rather than libjpeg's words.
    const char* designed;
    // libjpeg met the end of the data and made up an end marker.
    bool dataEnded;
};

TErrorManager& Errors(j_common_ptr info) { return *reinterpret_cast<TErrorManager*>(info->err); }

[[noreturn]] void Fail(j_common_ptr info, const char* text) {
    TErrorManager& errors = Errors(info);
    std::snprintf(errors.message, sizeof errors.message, "%s", text);
    errors.designed = text;
    std::longjmp(errors.jump, 1);
}

extern "C" {

static void ExitWithMessage(j_common_ptr info) {
    // libjpeg asks for a temporary file when the memory limit is reached, which ours lacks.
    if (info->err->msg_code == JERR_NO_BACKING_STORE) Fail(info, SJPEGTooMuchMemory);
    TErrorManager& errors = Errors(info);
    (*info->err->format_message)(info, errors.message);
    std::longjmp(errors.jump, 1);
}

// Warnings (corrupt or missing data) do not stop decoding and nothing is logged; only the end
// of the data matters, to tell a file without image data from one cut short.
static void NoteMessage(j_common_ptr info, int level) {
    constexpr int WarningLevel = -1;
    if (level != WarningLevel) return;
    ++info->err->num_warnings;
    if (info->err->msg_code == JWRN_JPEG_EOF) Errors(info).dataEnded = true;
}

static void LimitScans(j_common_ptr info) {
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > JPEGMaxScans) Fail(info, SJPEGTooManyScans);
}

}  // extern "C"

void InstallErrorManager(TErrorManager& errors, jpeg_error_mgr*& slot) {
    slot = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = ExitWithMessage;
    errors.pub.emit_message = NoteMessage;
    errors.message[0] = '\0';
    errors.designed = nullptr;
    errors.dataEnded = false;
}

// ---- Decompression ----

// Hands libjpeg the stream a buffer at a time, so that only what it decodes is read.
struct TStreamSource {
    jpeg_source_mgr pub;  // first, so that libjpeg's pointer to it is a pointer to the whole
    TStream* stream;
    std::vector<std::uint8_t> buffer;
    bool started;  // some data was read
};

constexpr std::size_t SourceBufferSize = 64 * 1024;
// What libjpeg reads when the data ends early: an end marker it can stop at.
constexpr JOCTET FakeEndOfImage[] = {0xFF, JPEG_EOI};

TStreamSource& Source(j_decompress_ptr info) { return *reinterpret_cast<TStreamSource*>(info->src); }

extern "C" {

static void InitSource(j_decompress_ptr) {}

static boolean FillInputBuffer(j_decompress_ptr info) {
    TStreamSource& source = Source(info);
    std::size_t got = 0;
    bool failed = false;
    try {
        got = source.stream->Read(source.buffer.data(), source.buffer.size());
    } catch (const std::exception&) {
        // A C++ exception must not pass through libjpeg; the error leaves below, by its way.
        failed = true;
    }
    if (failed) ERREXIT(info, JERR_FILE_READ);
    if (got == 0 && !source.started) ERREXIT(info, JERR_INPUT_EMPTY);
    source.started = true;
    if (got == 0) {
        WARNMS(info, JWRN_JPEG_EOF);
        source.pub.next_input_byte = FakeEndOfImage;
        source.pub.bytes_in_buffer = sizeof FakeEndOfImage;
        return TRUE;
    }
    source.pub.next_input_byte = source.buffer.data();
    source.pub.bytes_in_buffer = got;
    return TRUE;
}

static void SkipInputData(j_decompress_ptr info, long count) {
    TStreamSource& source = Source(info);
    while (count > static_cast<long>(source.pub.bytes_in_buffer)) {
        count -= static_cast<long>(source.pub.bytes_in_buffer);
        FillInputBuffer(info);
        if (source.pub.next_input_byte == FakeEndOfImage) return;
    }
    if (count <= 0) return;
    source.pub.next_input_byte += count;
    source.pub.bytes_in_buffer -= static_cast<std::size_t>(count);
}

static void TermSource(j_decompress_ptr) {}

}  // extern "C"

// What one decompression owns, outside the frame that calls setjmp.
struct TDecompression {
    jpeg_decompress_struct info{};
    TErrorManager errors{};
    jpeg_progress_mgr progress{};
    TStreamSource source{};

    explicit TDecompression(TStream& stream) {
        InstallErrorManager(errors, info.err);
        progress.progress_monitor = LimitScans;
        source.stream = &stream;
        source.buffer.resize(SourceBufferSize);
        source.pub.init_source = InitSource;
        source.pub.fill_input_buffer = FillInputBuffer;
        source.pub.skip_input_data = SkipInputData;
        source.pub.resync_to_restart = jpeg_resync_to_restart;
        source.pub.term_source = TermSource;
    }
    ~TDecompression() { jpeg_destroy_decompress(&info); }
    TDecompression(const TDecompression&) = delete;
    TDecompression& operator=(const TDecompression&) = delete;
};

// The reason after the designed beginning; libjpeg's own words are shown as they are.
TMessage Because(const char* beginning, const TErrorManager& errors) {
    if (errors.designed != nullptr) return {{beginning}, {errors.designed}};
    return {{beginning}, TText::Shown(errors.message)};
}

[[noreturn]] void FailToRead(TMessage reason) {
    reason.insert(reason.begin(), TText{SJPEGReadError});
    throw EJPEGError(std::move(reason));
}

bool IsCMYK(const jpeg_decompress_struct& info) {
    return info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
}

// After the header: the picture must fit our limit before libjpeg allocates for it, and some
// entropy-coded data must follow the first scan's header.
void CheckHeader(TDecompression& d) {
    const std::int64_t pixels = std::int64_t{d.info.image_width} * d.info.image_height;
    if (pixels > MaxPicturePixels)
        FailToRead({{SJPEGTooLarge},
                    TText::Shown(std::to_string(d.info.image_width) + " x " + std::to_string(d.info.image_height))});
    // The header may have ended just where the buffer did.
    if (d.info.src->bytes_in_buffer == 0) FillInputBuffer(&d.info);
    if (d.errors.dataEnded) FailToRead({{SJPEGNoImageData}});
}

// Within a pixel budget, the smallest reduction libjpeg offers that fits it (1/2, 1/4, 1/8).
void ScaleToBudget(jpeg_decompress_struct& info) {
    TPixelBudget* budget = TPixelBudget::Current();
    if (budget == nullptr) return;
    constexpr unsigned MostReduction = 8;
    if (std::int64_t{info.image_width} * info.image_height <= budget->Pixels()) return;
    budget->NotePictureSize(info.image_width, info.image_height);
    for (unsigned denominator = 2; denominator <= MostReduction; denominator *= 2) {
        const std::int64_t width = (info.image_width + denominator - 1) / denominator;
        const std::int64_t height = (info.image_height + denominator - 1) / denominator;
        if (width * height > budget->Pixels()) continue;
        info.scale_num = 1;
        info.scale_denom = denominator;
        return;
    }
    throw EOverPixelBudget();
}

void ReadRows(jpeg_decompress_struct& info, TBitmap& bitmap) {
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = bitmap.ScanLine(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
}

std::uint8_t Multiply(int a, int b) { return static_cast<std::uint8_t>((a * b + MaxSample / 2) / MaxSample); }

// Adobe's CMYK files, nearly all there are, store each ink inverted (255 is no ink); others
// store the ink itself.
void CMYKToBGR(const JSAMPLE* cmyk, std::uint8_t* bgr, JDIMENSION width, bool inverted) {
    for (JDIMENSION x = 0; x < width; ++x, cmyk += CMYKComponents, bgr += BGRComponents) {
        const auto paper = [&](int i) { return inverted ? cmyk[i] : MaxSample - cmyk[i]; };
        const int white = paper(3);
        bgr[0] = Multiply(paper(2), white);
        bgr[1] = Multiply(paper(1), white);
        bgr[2] = Multiply(paper(0), white);
    }
}

// libjpeg converts YCCK to CMYK but neither to RGB; the rest of the way is ours.
void ReadCMYKRows(jpeg_decompress_struct& info, TBitmap& bitmap) {
    JSAMPARRAY cmyk = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                info.output_width * CMYKComponents, 1);
    while (info.output_scanline < info.output_height) {
        std::uint8_t* row = bitmap.ScanLine(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, cmyk, 1);
        CMYKToBGR(cmyk[0], row, info.output_width, info.saw_Adobe_marker);
    }
}

void Decompress(TDecompression& d, TBitmap& bitmap) {
    if (setjmp(d.errors.jump)) throw EJPEGError(Because(SJPEGReadError, d.errors));
    jpeg_create_decompress(&d.info);
    d.info.mem->max_memory_to_use = MaxWorkMemory;
    d.info.progress = &d.progress;
    d.info.src = &d.source.pub;
    jpeg_read_header(&d.info, TRUE);
    CheckHeader(d);
    ScaleToBudget(d.info);
    d.info.out_color_space = IsCMYK(d.info) ? JCS_CMYK : JCS_EXT_BGR;
    jpeg_start_decompress(&d.info);
    bitmap = TBitmap(static_cast<int>(d.info.output_width), static_cast<int>(d.info.output_height), pf24bit);
    if (d.info.out_color_space == JCS_CMYK)
        ReadCMYKRows(d.info, bitmap);
    else
        ReadRows(d.info, bitmap);
    // No jpeg_finish_decompress: every row is here, and whatever follows the last scan could
    // only fail a picture that is already complete.
}

// ---- Compression ----

// Hands the compressed bytes to the stream a buffer at a time, as libjpeg fills it.
struct TStreamDestination {
    jpeg_destination_mgr pub;  // first, so that libjpeg's pointer to it is a pointer to the whole
    TStream* stream;
    std::vector<std::uint8_t> buffer;
    // The stream's own error, such as a full disk, given back to the caller as it is.
    std::exception_ptr failure;
};

TStreamDestination& Destination(j_compress_ptr info) { return *reinterpret_cast<TStreamDestination*>(info->dest); }

// Writes the first count bytes of the buffer and hands it to libjpeg again; failing to, it
// fails the compression.
void WriteOut(j_compress_ptr info, std::size_t count) {
    TStreamDestination& d = Destination(info);
    try {
        d.stream->WriteBuffer(d.buffer.data(), count);
    } catch (...) {
        // A C++ exception must not pass through libjpeg; it leaves below, by libjpeg's way.
        d.failure = std::current_exception();
    }
    if (d.failure) ERREXIT(info, JERR_FILE_WRITE);
    d.pub.next_output_byte = d.buffer.data();
    d.pub.free_in_buffer = d.buffer.size();
}

extern "C" {

static void InitDestination(j_compress_ptr info) {
    TStreamDestination& d = Destination(info);
    d.pub.next_output_byte = d.buffer.data();
    d.pub.free_in_buffer = d.buffer.size();
}

// Called when the buffer is full, whatever free_in_buffer says.
static boolean EmptyOutputBuffer(j_compress_ptr info) {
    WriteOut(info, Destination(info).buffer.size());
    return TRUE;
}

static void TermDestination(j_compress_ptr info) {
    TStreamDestination& d = Destination(info);
    WriteOut(info, d.buffer.size() - d.pub.free_in_buffer);
}

}  // extern "C"

struct TCompression {
    jpeg_compress_struct info{};
    TErrorManager errors{};
    TStreamDestination destination{};

    explicit TCompression(TStream& stream) {
        InstallErrorManager(errors, info.err);
        destination.stream = &stream;
        destination.buffer.resize(OutputBufferSize);
        destination.pub.init_destination = InitDestination;
        destination.pub.empty_output_buffer = EmptyOutputBuffer;
        destination.pub.term_destination = TermDestination;
    }
    ~TCompression() { jpeg_destroy_compress(&info); }
    TCompression(const TCompression&) = delete;
    TCompression& operator=(const TCompression&) = delete;
};

struct TSettings {
    int quality;
    bool progressive;
    bool grayscale;
};

void WriteRows(jpeg_compress_struct& info, const TBitmap& bitmap) {
    while (info.next_scanline < info.image_height) {
        // libjpeg only reads its input rows; its interface is older than const.
        JSAMPROW row = const_cast<std::uint8_t*>(bitmap.ScanLine(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
}

void Compress(TCompression& c, const TBitmap& bitmap, const TSettings& settings) {
    if (setjmp(c.errors.jump)) {
        if (c.destination.failure) std::rethrow_exception(c.destination.failure);
        throw EJPEGError(Because(SJPEGWriteError, c.errors));
    }
    jpeg_create_compress(&c.info);
    c.info.dest = &c.destination.pub;
    c.info.image_width = static_cast<JDIMENSION>(bitmap.Width());
    c.info.image_height = static_cast<JDIMENSION>(bitmap.Height());
    // The bitmap's own byte order, blue, green, red, goes in unchanged; a 32-bit picture such as
    // a grab goes in with its filler, which libjpeg skips, and makes the same file as its 24-bit
    // copy would.
    const bool filler = BitsPerPixel(bitmap.PixelFormat()) == 32;
    c.info.input_components = filler ? BGRXComponents : BGRComponents;
    c.info.in_color_space = filler ? JCS_EXT_BGRX : JCS_EXT_BGR;
    jpeg_set_defaults(&c.info);
    jpeg_set_quality(&c.info, settings.quality, TRUE);
    if (settings.grayscale) jpeg_set_colorspace(&c.info, JCS_GRAYSCALE);
    if (settings.progressive) jpeg_simple_progression(&c.info);
    jpeg_start_compress(&c.info, TRUE);
    WriteRows(c.info, bitmap);
    jpeg_finish_compress(&c.info);
}

}  // namespace

void TJPEGImage::SetCompressionQuality(int quality) {
    if (quality < JPEGMinQuality || quality > JPEGMaxQuality) throw EInvalidGraphicOperation(SJPEGQualityRange);
    quality_ = quality;
}

void TJPEGImage::Assign(const TBitmap& bitmap) { Assign(TBitmap(bitmap)); }

// A 32-bit picture is compressed as it is, without a 24-bit copy; every other becomes 24 bits.
void TJPEGImage::Assign(TBitmap&& bitmap) {
    bitmap_ = std::move(bitmap);
    if (BitsPerPixel(bitmap_.PixelFormat()) != 32) bitmap_.SetPixelFormat(pf24bit);
}

void TJPEGImage::AssignTo(TBitmap& target) const {
    target = bitmap_;
    target.SetPixelFormat(pf24bit);
}

void TJPEGImage::MoveTo(TBitmap& target) {
    target = std::move(bitmap_);
    target.SetPixelFormat(pf24bit);
}

void TJPEGImage::LoadFromStream(TStream& stream) {
    TDecompression d(stream);
    TBitmap bitmap;
    Decompress(d, bitmap);
    bitmap_ = std::move(bitmap);
    progressive_ = d.info.progressive_mode;
    grayscale_ = d.info.jpeg_color_space == JCS_GRAYSCALE;
    stream.SetPosition(stream.Size());
}

void TJPEGImage::SaveToStream(TStream& stream) const {
    TCompression c(stream);
    Compress(c, bitmap_, {quality_, progressive_, grayscale_});
}

void SaveJPEGToFile(TBitmap&& picture, const std::string& fileName, const TSaveSettings& settings) {
    TJPEGImage jpeg;
    jpeg.SetCompressionQuality(settings.JpegQuality);
    jpeg.SetProgressiveEncoding(settings.JpegProgressive);
    jpeg.SetGrayscale(settings.JpegGrayscale);
    jpeg.Assign(std::move(picture));
    jpeg.SaveToFile(fileName);
}

}  // namespace vistrel
