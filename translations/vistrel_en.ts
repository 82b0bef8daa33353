<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>Capture</name>
    <message>
        <source>--last-region: no region has been grabbed in the window yet</source>
        <translation>--last-region: no region has been grabbed in the window yet</translation>
    </message>
    <message>
        <source>The region %1 is not wholly on the desktop of %2x%3 pixels</source>
        <translation>The region %1 is not wholly on the desktop of %2x%3 pixels</translation>
    </message>
    <message>
        <source>Cannot capture: no X display to connect to (is DISPLAY set?)</source>
        <translation>Cannot capture: no X display to connect to (is DISPLAY set?)</translation>
    </message>
    <message>
        <source>the capture stopped before the picture was on the clipboard</source>
        <translation>the capture stopped before the picture was on the clipboard</translation>
    </message>
    <message>
        <source>Cannot start serving the clipboard</source>
        <translation>Cannot start serving the clipboard</translation>
    </message>
    <message>
        <source>the picture copied in the window could not stay on the clipboard</source>
        <translation>the picture copied in the window could not stay on the clipboard</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Without options, covers the screen with a frozen picture of the desktop to cut a rectangle from.

With --capture, takes a picture of the whole desktop (every monitor), or of a region of it in
screen pixels, without showing any window, and writes it to FILE in the format its extension
names (bmp, gif, jpg or jpeg, pcx, tga, png) with the format settings last chosen in the window, or
puts it on the clipboard, which it keeps serving in the background until another program takes
the clipboard over.

Exit status: 0 on success, 1 when the capture fails or a value is wrong (nothing is written),
2 for a wrong command line.</source>
        <translation>Without options, covers the screen with a frozen picture of the desktop to cut a rectangle from.

With --capture, takes a picture of the whole desktop (every monitor), or of a region of it in
screen pixels, without showing any window, and writes it to FILE in the format its extension
names (bmp, gif, jpg or jpeg, pcx, tga, png) with the format settings last chosen in the window, or
puts it on the clipboard, which it keeps serving in the background until another program takes
the clipboard over.

Exit status: 0 on success, 1 when the capture fails or a value is wrong (nothing is written),
2 for a wrong command line.</translation>
    </message>
    <message>
        <source>--region needs X,Y,WIDTH,HEIGHT in whole pixels, not &quot;%1&quot;</source>
        <translation>--region needs X,Y,WIDTH,HEIGHT in whole pixels, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--region needs a width and height above zero, not &quot;%1&quot;</source>
        <translation>--region needs a width and height above zero, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--delay needs seconds from 0 to 3600, not &quot;%1&quot;</source>
        <translation>--delay needs seconds from 0 to 3600, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Capture without showing a window.</source>
        <translation>Capture without showing a window.</translation>
    </message>
    <message>
        <source>Only the region at X,Y of WIDTH by HEIGHT screen pixels.</source>
        <translation>Only the region at X,Y of WIDTH by HEIGHT screen pixels.</translation>
    </message>
    <message>
        <source>The region last grabbed in the window.</source>
        <translation>The region last grabbed in the window.</translation>
    </message>
    <message>
        <source>Wait SECONDS before the capture.</source>
        <translation>Wait SECONDS before the capture.</translation>
    </message>
    <message>
        <source>Write the picture to FILE.</source>
        <translation>Write the picture to FILE.</translation>
    </message>
    <message>
        <source>Put the picture on the clipboard.</source>
        <translation>Put the picture on the clipboard.</translation>
    </message>
    <message>
        <source>Unexpected argument &quot;%1&quot;</source>
        <translation>Unexpected argument &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--%1 needs --capture</source>
        <translation>--%1 needs --capture</translation>
    </message>
    <message>
        <source>Give either --region or --last-region</source>
        <translation>Give either --region or --last-region</translation>
    </message>
    <message>
        <source>--capture needs either --output FILE or --clipboard</source>
        <translation>--capture needs either --output FILE or --clipboard</translation>
    </message>
    <message>
        <source>--output needs a file name</source>
        <translation>--output needs a file name</translation>
    </message>
    <message>
        <source>Cannot write pictures with the extension of &quot;%1&quot;: use bmp, gif, jpg, jpeg, pcx, tga or png</source>
        <translation>Cannot write pictures with the extension of &quot;%1&quot;: use bmp, gif, jpg, jpeg, pcx, tga or png</translation>
    </message>
    <message>
        <source>Show this help.</source>
        <translation>Show this help.</translation>
    </message>
    <message>
        <source>Show the program&apos;s version.</source>
        <translation>Show the program&apos;s version.</translation>
    </message>
    <message>
        <source>%1; see vistrel --help</source>
        <translation>%1; see vistrel --help</translation>
    </message>
    <message>
        <source>Usage: vistrel [options]</source>
        <translation>Usage: vistrel [options]</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>Options:</translation>
    </message>
    <message>
        <source>Unknown option &apos;%1&apos;.</source>
        <translation>Unknown option &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Unknown options: %1.</source>
        <translation>Unknown options: %1.</translation>
    </message>
    <message>
        <source>Missing value after &apos;%1&apos;.</source>
        <translation>Missing value after &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Unexpected value after &apos;%1&apos;.</source>
        <translation>Unexpected value after &apos;%1&apos;.</translation>
    </message>
</context>
<context>
    <name>Commands</name>
    <message>
        <source>Недостаточно памяти</source>
        <translation>Out of memory</translation>
    </message>
</context>
<context>
    <name>Converter</name>
    <message>
        <source>Usage: vistrel-convert [options] INPUT OUTPUT

Reads INPUT (BMP, GIF, JPEG, PCX, TGA or PNG, by its extension) and writes OUTPUT in the
format that OUTPUT&apos;s extension names (.jpg or .jpeg for JPEG). OUTPUT is written whole or
not at all: a failure leaves any earlier file of that name as it was.

PNG files are read in every colour type and depth; their transparency is drawn over white.
PNG is written at the picture&apos;s own depth: 1-, 4- and 8-bit pictures as palette files with
the same colours, all others as 24-bit colour.

Options:
  --bits N       bits per pixel of the output: BMP 1, 4, 8, 15, 16, 24 or 32;
                 PCX and TGA 8 or 24 (default 24); JPEG 24 only; not for PNG
  --monochrome   BMP: redraw in black and white first, where only pure white stays white
  --reduce M     GIF: how to bring the picture down to 256 colours: popularity (the
                 default), median-cut, uniform784, uniform666, tripel or grayscale
  --quality N    JPEG: compression quality from 1 (smallest file) to 100 (best picture),
                 default 75
  --progressive  JPEG: progressive coding, the picture sharpening as it loads
  --grayscale    JPEG: one grey component instead of colour
  --help         show this text

Exit status: 0 on success, 1 when reading or writing fails, 2 for a wrong command line.
</source>
        <translation>Usage: vistrel-convert [options] INPUT OUTPUT

Reads INPUT (BMP, GIF, JPEG, PCX, TGA or PNG, by its extension) and writes OUTPUT in the
format that OUTPUT&apos;s extension names (.jpg or .jpeg for JPEG). OUTPUT is written whole or
not at all: a failure leaves any earlier file of that name as it was.

PNG files are read in every colour type and depth; their transparency is drawn over white.
PNG is written at the picture&apos;s own depth: 1-, 4- and 8-bit pictures as palette files with
the same colours, all others as 24-bit colour.

Options:
  --bits N       bits per pixel of the output: BMP 1, 4, 8, 15, 16, 24 or 32;
                 PCX and TGA 8 or 24 (default 24); JPEG 24 only; not for PNG
  --monochrome   BMP: redraw in black and white first, where only pure white stays white
  --reduce M     GIF: how to bring the picture down to 256 colours: popularity (the
                 default), median-cut, uniform784, uniform666, tripel or grayscale
  --quality N    JPEG: compression quality from 1 (smallest file) to 100 (best picture),
                 default 75
  --progressive  JPEG: progressive coding, the picture sharpening as it loads
  --grayscale    JPEG: one grey component instead of colour
  --help         show this text

Exit status: 0 on success, 1 when reading or writing fails, 2 for a wrong command line.
</translation>
    </message>
    <message>
        <source>%1 cannot be written with %2 bits per pixel</source>
        <translation>%1 cannot be written with %2 bits per pixel</translation>
    </message>
    <message>
        <source>--monochrome applies to BMP only</source>
        <translation>--monochrome applies to BMP only</translation>
    </message>
    <message>
        <source>--reduce applies to GIF only</source>
        <translation>--reduce applies to GIF only</translation>
    </message>
    <message>
        <source>--quality, --progressive and --grayscale apply to JPEG only</source>
        <translation>--quality, --progressive and --grayscale apply to JPEG only</translation>
    </message>
    <message>
        <source>--bits does not apply to PNG, which keeps the picture&apos;s depth</source>
        <translation>--bits does not apply to PNG, which keeps the picture&apos;s depth</translation>
    </message>
    <message>
        <source>Cannot write pictures with the extension &quot;%1&quot;</source>
        <translation>Cannot write pictures with the extension &quot;%1&quot;</translation>
    </message>
    <message>
        <source>%1 needs a number, not &quot;%2&quot;</source>
        <translation>%1 needs a number, not &quot;%2&quot;</translation>
    </message>
    <message>
        <source>--quality must be from 1 to 100</source>
        <translation>--quality must be from 1 to 100</translation>
    </message>
    <message>
        <source>Unknown reduction method &quot;%1&quot;</source>
        <translation>Unknown reduction method &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--bits needs a value</source>
        <translation>--bits needs a value</translation>
    </message>
    <message>
        <source>--quality needs a value</source>
        <translation>--quality needs a value</translation>
    </message>
    <message>
        <source>--reduce needs a method</source>
        <translation>--reduce needs a method</translation>
    </message>
    <message>
        <source>Unknown option %1</source>
        <translation>Unknown option %1</translation>
    </message>
    <message>
        <source>Give one input and one output file</source>
        <translation>Give one input and one output file</translation>
    </message>
    <message>
        <source>Try &apos;vistrel-convert --help&apos;.</source>
        <translation>Try &apos;vistrel-convert --help&apos;.</translation>
    </message>
</context>
<context>
    <name>Help</name>
    <message>
        <source>Справка Vistrel</source>
        <translation>Vistrel Help</translation>
    </message>
    <message>
        <source>Содержание</source>
        <translation>Contents</translation>
    </message>
    <message>
        <source>Назад</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Вперёд</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>&lt;p&gt;Не найден файл справки %1.&lt;/p&gt;</source>
        <translation>&lt;p&gt;The help file %1 was not found.&lt;/p&gt;</translation>
    </message>
</context>
<context>
    <name>Messages</name>
    <message>
        <source>Picture too large</source>
        <translation>Picture too large</translation>
    </message>
    <message>
        <source>Invalid picture size</source>
        <translation>Invalid picture size</translation>
    </message>
    <message>
        <source>Scan line index out of range</source>
        <translation>Scan line index out of range</translation>
    </message>
    <message>
        <source>Pixel index out of range</source>
        <translation>Pixel index out of range</translation>
    </message>
    <message>
        <source>Cannot save an empty bitmap</source>
        <translation>Cannot save an empty bitmap</translation>
    </message>
    <message>
        <source>Cannot save a palette bitmap without colours</source>
        <translation>Cannot save a palette bitmap without colours</translation>
    </message>
    <message>
        <source>Bitmap too large for a BMP file</source>
        <translation>Bitmap too large for a BMP file</translation>
    </message>
    <message>
        <source>Stream read error</source>
        <translation>Stream read error</translation>
    </message>
    <message>
        <source>Stream write error</source>
        <translation>Stream write error</translation>
    </message>
    <message>
        <source>Bitmap image is not valid</source>
        <translation>Bitmap image is not valid</translation>
    </message>
    <message>
        <source>Unsupported pixel format</source>
        <translation>Unsupported pixel format</translation>
    </message>
    <message>
        <source>Picture over the pixel budget</source>
        <translation>Picture over the pixel budget</translation>
    </message>
    <message>
        <source>Invalid PCX Version (Ver.5 needed)</source>
        <translation>Invalid PCX Version (Ver.5 needed)</translation>
    </message>
    <message>
        <source>PCX Error</source>
        <translation>PCX Error</translation>
    </message>
    <message>
        <source>Not supported or invalid TGA-File</source>
        <translation>Not supported or invalid TGA-File</translation>
    </message>
    <message>
        <source>Нет данных для записи в формате GIF</source>
        <translation>No data to write in GIF format</translation>
    </message>
    <message>
        <source>Ошибка кодировки данных в формат GIF</source>
        <translation>Error encoding the data in GIF format</translation>
    </message>
    <message>
        <source>Невозможно изменить размер изображения GIF</source>
        <translation>Cannot change the size of a GIF image</translation>
    </message>
    <message>
        <source>Неверное число цветов; должно быть степенью числа 2</source>
        <translation>Wrong number of colours; it must be a power of 2</translation>
    </message>
    <message>
        <source>Неизвестная версия изображения GIF</source>
        <translation>Unknown GIF image version</translation>
    </message>
    <message>
        <source>Неопределенное расширение GIF: </source>
        <translation>Undefined GIF extension: </translation>
    </message>
    <message>
        <source>Размер кода GIF не принадлежит диапазону от 2 до 9</source>
        <translation>The GIF code size is not in the range from 2 to 9</translation>
    </message>
    <message>
        <source>Неверные данные в формате GIF</source>
        <translation>Invalid data in GIF format</translation>
    </message>
    <message>
        <source>Функция не реализована</source>
        <translation>Function not implemented</translation>
    </message>
    <message>
        <source>Cannot read the JPEG image: </source>
        <translation>Cannot read the JPEG image: </translation>
    </message>
    <message>
        <source>Cannot write the JPEG image: </source>
        <translation>Cannot write the JPEG image: </translation>
    </message>
    <message>
        <source>the file holds no image data</source>
        <translation>the file holds no image data</translation>
    </message>
    <message>
        <source>too many pixels: </source>
        <translation>too many pixels: </translation>
    </message>
    <message>
        <source>the picture needs more working memory than allowed</source>
        <translation>the picture needs more working memory than allowed</translation>
    </message>
    <message>
        <source>more than 500 progressive scans</source>
        <translation>more than 500 progressive scans</translation>
    </message>
    <message>
        <source>JPEG quality must be from 1 to 100</source>
        <translation>JPEG quality must be from 1 to 100</translation>
    </message>
    <message>
        <source>PCX pictures can be written with 8 or 24 bits per pixel only</source>
        <translation>PCX pictures can be written with 8 or 24 bits per pixel only</translation>
    </message>
    <message>
        <source>PCX pictures must be 1 to 65535 pixels wide and high</source>
        <translation>PCX pictures must be 1 to 65535 pixels wide and high</translation>
    </message>
    <message>
        <source>24-bit PCX pictures can be at most 21845 pixels wide</source>
        <translation>24-bit PCX pictures can be at most 21845 pixels wide</translation>
    </message>
    <message>
        <source>Cannot read the PNG image: </source>
        <translation>Cannot read the PNG image: </translation>
    </message>
    <message>
        <source>Cannot write the PNG image: </source>
        <translation>Cannot write the PNG image: </translation>
    </message>
    <message>
        <source>the file is not a PNG file</source>
        <translation>the file is not a PNG file</translation>
    </message>
    <message>
        <source>the file is cut short</source>
        <translation>the file is cut short</translation>
    </message>
    <message>
        <source>the file is damaged (a checksum does not match)</source>
        <translation>the file is damaged (a checksum does not match)</translation>
    </message>
    <message>
        <source>the picture has no pixels</source>
        <translation>the picture has no pixels</translation>
    </message>
    <message>
        <source>TGA files can be written only from 8- or 24-bit pictures</source>
        <translation>TGA files can be written only from 8- or 24-bit pictures</translation>
    </message>
    <message>
        <source>TGA pictures must be 1 to 65535 pixels wide and high</source>
        <translation>TGA pictures must be 1 to 65535 pixels wide and high</translation>
    </message>
    <message>
        <source>Нечего печатать: ширина и высота рисунка должны быть больше нуля и не больше 10000 см.</source>
        <translation>Nothing to print: the width and height of the picture must be above zero and at most 10000 cm.</translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;. %2</source>
        <translation>Cannot open file &quot;%1&quot;. %2</translation>
    </message>
    <message>
        <source>Cannot create file &quot;%1&quot;. %2</source>
        <translation>Cannot create file &quot;%1&quot;. %2</translation>
    </message>
    <message>
        <source>Cannot read file &quot;%1&quot;. %2</source>
        <translation>Cannot read file &quot;%1&quot;. %2</translation>
    </message>
    <message>
        <source>Cannot write file &quot;%1&quot;. %2</source>
        <translation>Cannot write file &quot;%1&quot;. %2</translation>
    </message>
    <message>
        <source>Unknown picture file extension (.%1)</source>
        <translation>Unknown picture file extension (.%1)</translation>
    </message>
    <message>
        <source>BMP Image File (*.bmp)|*.bmp</source>
        <translation>BMP Image File (*.bmp)|*.bmp</translation>
    </message>
    <message>
        <source>GIF Image File (*.gif)|*.gif</source>
        <translation>GIF Image File (*.gif)|*.gif</translation>
    </message>
    <message>
        <source>JPEG Image File (*.jpg)|*.jpg</source>
        <translation>JPEG Image File (*.jpg)|*.jpg</translation>
    </message>
    <message>
        <source>PCX Image File (*.pcx)|*.pcx</source>
        <translation>PCX Image File (*.pcx)|*.pcx</translation>
    </message>
    <message>
        <source>TGA Image File (*.tga)|*.tga</source>
        <translation>TGA Image File (*.tga)|*.tga</translation>
    </message>
    <message>
        <source>PNG (*.png)|*.png</source>
        <translation>PNG (*.png)|*.png</translation>
    </message>
</context>
<context>
    <name>Printer</name>
    <message>
        <source>Не удалось начать печать: %1</source>
        <translation>Cannot start printing: %1</translation>
    </message>
    <message>
        <source>В системе не установлен ни один принтер.
Установите принтер и повторите.</source>
        <translation>No printer is installed on this system.
Install a printer and try again.</translation>
    </message>
    <message>
        <source>Не удалось завершить печать: %1</source>
        <translation>Cannot finish printing: %1</translation>
    </message>
</context>
<context>
    <name>Screen</name>
    <message>
        <source>Не удалось сделать снимок экрана: программа не подключена к X-серверу.</source>
        <translation>Cannot take a screenshot: the program is not connected to an X server.</translation>
    </message>
    <message>
        <source>Не удалось сделать снимок экрана: экран с таким форматом точек (глубина %1, %2 бит на точку) не поддерживается.</source>
        <translation>Cannot take a screenshot: a screen with this pixel format (depth %1, %2 bits per pixel) is not supported.</translation>
    </message>
    <message>
        <source>Не удалось сделать снимок экрана: X-сервер не отдал изображение.</source>
        <translation>Cannot take a screenshot: the X server did not hand over the picture.</translation>
    </message>
    <message>
        <source>Не удалось сделать снимок экрана: на рабочем столе нет службы снимков экрана (xdg-desktop-portal).
Установите пакет xdg-desktop-portal и модуль для вашего рабочего стола: xdg-desktop-portal-gnome, xdg-desktop-portal-kde или xdg-desktop-portal-wlr.</source>
        <translation>Cannot take a screenshot: the desktop has no screenshot service (xdg-desktop-portal).
Install the xdg-desktop-portal package and the back end for your desktop: xdg-desktop-portal-gnome, xdg-desktop-portal-kde or xdg-desktop-portal-wlr.</translation>
    </message>
    <message>
        <source>Не удалось сделать снимок экрана: рабочий стол отказал в нём.
Разрешите программе делать снимки экрана в настройках конфиденциальности рабочего стола.</source>
        <translation>Cannot take a screenshot: the desktop refused it.
Allow the program to take screenshots in the privacy settings of the desktop.</translation>
    </message>
    <message>
        <source>Не удалось сделать снимок экрана: служба снимков экрана (xdg-desktop-portal) не смогла его сделать.
Проверьте, что установлен и запущен модуль xdg-desktop-portal для вашего рабочего стола: xdg-desktop-portal-gnome, xdg-desktop-portal-kde или xdg-desktop-portal-wlr.</source>
        <translation>Cannot take a screenshot: the screenshot service (xdg-desktop-portal) could not take it.
Check that the xdg-desktop-portal back end for your desktop is installed and running: xdg-desktop-portal-gnome, xdg-desktop-portal-kde or xdg-desktop-portal-wlr.</translation>
    </message>
    <message>
        <source>Не удалось сделать снимок экрана: служба снимков экрана (xdg-desktop-portal) не ответила.
Проверьте, что установлены и запущены xdg-desktop-portal и модуль для вашего рабочего стола.</source>
        <translation>Cannot take a screenshot: the screenshot service (xdg-desktop-portal) did not answer.
Check that xdg-desktop-portal and the back end for your desktop are installed and running.</translation>
    </message>
    <message>
        <source>Не удалось прочитать снимок экрана, сделанный службой xdg-desktop-portal.</source>
        <translation>Cannot read the screenshot that xdg-desktop-portal took.</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Сделанный выбор не сохранится до следующего запуска: файл настроек &quot;%1&quot; недоступен для записи.</source>
        <translation>Your choices will not be kept for the next start: the settings file &quot;%1&quot; cannot be written.</translation>
    </message>
</context>
<context>
    <name>vistrel::TDepthForm</name>
    <message>
        <source>Цветность</source>
        <translation>Colours</translation>
    </message>
    <message>
        <source>24 бита (16,7 млн. цветов)</source>
        <translation>24 bits (16.7 million colours)</translation>
    </message>
    <message>
        <source>8 бит     (256 цветов)</source>
        <translation>8 bits   (256 colours)</translation>
    </message>
</context>
<context>
    <name>vistrel::TFormatForm</name>
    <message>
        <source>Да</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>vistrel::TSavePictureDialog</name>
    <message>
        <source>Сохранить как</source>
        <translation>Save As</translation>
    </message>
</context>
<context>
    <name>vistrel::Tbmpus</name>
    <message>
        <source>Свойства BMP</source>
        <translation>BMP Properties</translation>
    </message>
    <message>
        <source>Цветность</source>
        <translation>Colours</translation>
    </message>
    <message>
        <source>32 бита (16,7 млн. цветов)</source>
        <translation>32 bits (16.7 million colours)</translation>
    </message>
    <message>
        <source>24 бита (16,7 млн. цветов)</source>
        <translation>24 bits (16.7 million colours)</translation>
    </message>
    <message>
        <source>16 бит   (65 536 цветов)</source>
        <translation>16 bits (65,536 colours)</translation>
    </message>
    <message>
        <source>15 бит   (32 768 цветов)</source>
        <translation>15 bits (32,768 colours)</translation>
    </message>
    <message>
        <source>8 бит     (256 цветов)</source>
        <translation>8 bits   (256 colours)</translation>
    </message>
    <message>
        <source>4 бит     (16 цветов)</source>
        <translation>4 bits   (16 colours)</translation>
    </message>
    <message>
        <source>1 бит     (2 цвета)</source>
        <translation>1 bit     (2 colours)</translation>
    </message>
    <message>
        <source>   Монохромный</source>
        <translation>   Monochrome</translation>
    </message>
</context>
<context>
    <name>vistrel::Tcool</name>
    <message>
        <source>Сохранить</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Копировать</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Печать</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Выход</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Файл</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Сохранить...</source>
        <translation>Save...</translation>
    </message>
    <message>
        <source>Печать...</source>
        <translation>Print...</translation>
    </message>
    <message>
        <source>Установки принтера...</source>
        <translation>Printer Setup...</translation>
    </message>
    <message>
        <source>Редактирование</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Настройка</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Заголовок</source>
        <translation>Caption</translation>
    </message>
    <message>
        <source>Кнопки</source>
        <translation>Buttons</translation>
    </message>
    <message>
        <source>Координаты</source>
        <translation>Coordinates</translation>
    </message>
    <message>
        <source>Помощь</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Справка</source>
        <translation>Help Topics</translation>
    </message>
    <message>
        <source>О программе</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Cвойства...</source>
        <translation>Properties...</translation>
    </message>
</context>
<context>
    <name>vistrel::Tinf</name>
    <message>
        <source>О программе</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Vistrel %1
Свободная программа, без гарантий
2026</source>
        <translation>Vistrel %1
Free software, without warranty
2026</translation>
    </message>
    <message>
        <source>Разработчики Vistrel</source>
        <translation>Vistrel developers</translation>
    </message>
</context>
<context>
    <name>vistrel::Tjpgus</name>
    <message>
        <source>Свойства JPG</source>
        <translation>JPG Properties</translation>
    </message>
    <message>
        <source>Прогрессивный</source>
        <translation>Progressive</translation>
    </message>
    <message>
        <source>Качество</source>
        <translation>Quality</translation>
    </message>
    <message>
        <source>Лучшее
сжатие</source>
        <translation>Small
file</translation>
    </message>
    <message>
        <source>Лучшее
качество</source>
        <translation>Best
quality</translation>
    </message>
    <message>
        <source>Цветность</source>
        <translation>Colours</translation>
    </message>
    <message>
        <source>24 бита (16,7 млн. цветов)</source>
        <translation>24 bits (16.7 million colours)</translation>
    </message>
    <message>
        <source>8 бит     (256 оттенков серого)</source>
        <translation>8 bits   (256 shades of grey)</translation>
    </message>
</context>
<context>
    <name>vistrel::Tpcxus</name>
    <message>
        <source>Свойства PCX</source>
        <translation>PCX Properties</translation>
    </message>
</context>
<context>
    <name>vistrel::Tpref</name>
    <message>
        <source>Печать в файл PDF</source>
        <translation>Print to a PDF file</translation>
    </message>
    <message>
        <source>Установки печати</source>
        <translation>Print Settings</translation>
    </message>
    <message>
        <source>Границы печати (см)</source>
        <translation>Margins (cm)</translation>
    </message>
    <message>
        <source>Верх</source>
        <translation>Top</translation>
    </message>
    <message>
        <source>Лево</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>Право</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>Низ</source>
        <translation>Bottom</translation>
    </message>
    <message>
        <source>Позиция</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>Размеры (см)</source>
        <translation>Size (cm)</translation>
    </message>
    <message>
        <source>Ширина</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>Высота</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>Сохранять пропорции</source>
        <translation>Keep proportions</translation>
    </message>
    <message>
        <source>Предварительный просмотр</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>Показывать не печатаемое</source>
        <translation>Show what is not printed</translation>
    </message>
    <message>
        <source>Принтер не установлен: «Да» сохранит лист A4 в файл PDF, имя которого вы укажете.</source>
        <translation>No printer is installed: “OK” saves an A4 sheet to a PDF file that you name.</translation>
    </message>
    <message>
        <source>Да</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>vistrel::Ttgaus</name>
    <message>
        <source>Свойства TGA</source>
        <translation>TGA Properties</translation>
    </message>
</context>
</TS>
