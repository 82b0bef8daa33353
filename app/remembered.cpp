#include "app/remembered.h"

#include <QString>

#include <initializer_list>

#include "desktop/settings.h"

namespace vistrel {

namespace {

constexpr int MinJpegQuality = 1;
constexpr int MaxJpegQuality = 100;

// A stored pixel format, if it is one the format can be saved in.
TPixelFormat PixelFormatSetting(const char* key, TPixelFormat defaultValue,
                                std::initializer_list<TPixelFormat> allowed) {
    const int stored = SettingInt(QString::fromLatin1(key), defaultValue, pfDevice, pfCustom);
    for (TPixelFormat format : allowed)
        if (format == stored) return format;
    return defaultValue;
}

}  // namespace

TSaveSettings RememberedSaveSettings() {
    const TSaveSettings defaults;
    TSaveSettings settings;
    settings.BmpPixelFormat = PixelFormatSetting("bmp/PixelFormat", defaults.BmpPixelFormat,
                                                 {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit});
    settings.BmpMonochrome = SettingBool(QStringLiteral("bmp/Monochrome"), defaults.BmpMonochrome);
    settings.JpegQuality = static_cast<std::uint8_t>(
        SettingInt(QStringLiteral("jpeg/Quality"), defaults.JpegQuality, MinJpegQuality, MaxJpegQuality));
    settings.JpegProgressive = SettingBool(QStringLiteral("jpeg/Progressive"), defaults.JpegProgressive);
    settings.JpegGrayscale = SettingBool(QStringLiteral("jpeg/Grayscale"), defaults.JpegGrayscale);
    settings.PcxPixelFormat = PixelFormatSetting("pcx/PixelFormat", defaults.PcxPixelFormat, {pf8bit, pf24bit});
    settings.TgaPixelFormat = PixelFormatSetting("tga/PixelFormat", defaults.TgaPixelFormat, {pf8bit, pf24bit});
    return settings;
}

void RememberSaveSettings(const TSaveSettings& settings) {
    SetSetting(QStringLiteral("bmp/PixelFormat"), static_cast<int>(settings.BmpPixelFormat));
    SetSetting(QStringLiteral("bmp/Monochrome"), settings.BmpMonochrome);
    SetSetting(QStringLiteral("jpeg/Quality"), static_cast<int>(settings.JpegQuality));
    SetSetting(QStringLiteral("jpeg/Progressive"), settings.JpegProgressive);
    SetSetting(QStringLiteral("jpeg/Grayscale"), settings.JpegGrayscale);
    SetSetting(QStringLiteral("pcx/PixelFormat"), static_cast<int>(settings.PcxPixelFormat));
    SetSetting(QStringLiteral("tga/PixelFormat"), static_cast<int>(settings.TgaPixelFormat));
}

std::optional<QRect> RememberedRegion() { return SettingRect(QStringLiteral("capture/LastRegion")); }

void RememberRegion(const QRect& region) { SetSetting(QStringLiteral("capture/LastRegion"), region); }

}  // namespace vistrel
