/*
 * Draws a frame at 1x in client memory and lets the X server enlarge it onto an SDL window. open
 * checks the window and the server and prepares the drawing resources; buffer then hands out the
 * pixels and makes a matching pixmap on the server. The show methods copy rows from the buffer to
 * the pixmap and composite them, scaled, onto the window. buffer must therefore be called before
 * anything is shown, and again when the frame size changes. Drawing goes over SDL's own X
 * connection, so the object has to be destroyed while that connection is open.
 */
#include "platform/window/x_scaled_window.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrender.h>
#include <dlfcn.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <type_traits>

namespace tembrix {

// Owns the two library handles and the X resources, but not the display or the window, which
// belong to SDL. The function pointers take their types from the X headers, so the signatures are
// checked without linking to the libraries.
struct XScaledWindow::Server {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    void* render = dlopen("libXrender.so.1", RTLD_NOW | RTLD_LOCAL);
    decltype(&XGetWindowAttributes) getWindowAttributes = nullptr;
    decltype(&XListPixmapFormats) listPixmapFormats = nullptr;
    decltype(&XFree) free = nullptr;
    decltype(&XCreateGC) createGC = nullptr;
    decltype(&XFreeGC) freeGC = nullptr;
    decltype(&XCreatePixmap) createPixmap = nullptr;
    decltype(&XFreePixmap) freePixmap = nullptr;
    decltype(&XInitImage) initImage = nullptr;
    decltype(&XPutImage) putImage = nullptr;
    decltype(&XFlush) flush = nullptr;
    decltype(&XRenderQueryExtension) queryRender = nullptr;
    decltype(&XRenderQueryVersion) queryRenderVersion = nullptr;
    decltype(&XRenderFindVisualFormat) findVisualFormat = nullptr;
    decltype(&XRenderCreatePicture) createPicture = nullptr;
    decltype(&XRenderFreePicture) freePicture = nullptr;
    decltype(&XRenderSetPictureTransform) setPictureTransform = nullptr;
    decltype(&XRenderSetPictureFilter) setPictureFilter = nullptr;
    decltype(&XRenderComposite) composite = nullptr;
    decltype(&XRenderFillRectangles) fillRectangles = nullptr;

    Display* display = nullptr;
    Window window = 0;
    int depth = 0;
    XRenderPictFormat* format = nullptr;  // the window's, the pixmap's too
    GC gc = nullptr;
    Picture windowPicture = 0;
    Pixmap pixmap = 0;  // the frame at 1x
    Picture pixmapPicture = 0;
    int scale = 0;   // the scale pixmapPicture's transform is set for
    XImage image{};  // the buffer as Xlib sees it

    Server() = default;
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    // Resources go before the libraries, because freeing them calls functions inside those
    // libraries. A Server given up early in open still has null handles, so just the libraries are
    // closed.
    ~Server() {
        freeFrame();
        if (windowPicture) freePicture(display, windowPicture);
        if (gc) freeGC(display, gc);
        if (display) flush(display);
        if (render) dlclose(render);
        if (x11) dlclose(x11);
    }

    // Stops at the first function that is missing and returns false; a library that did not load
    // counts as having none. No pointer may be called before this has returned true.
    bool load() {
        auto bind = [](void* lib, const char* name, auto& function) {
            function = lib ? reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(lib, name)) : nullptr;
            return function != nullptr;
        };
        return bind(x11, "XGetWindowAttributes", getWindowAttributes) &&
               bind(x11, "XListPixmapFormats", listPixmapFormats) && bind(x11, "XFree", free) &&
               bind(x11, "XCreateGC", createGC) && bind(x11, "XFreeGC", freeGC) &&
               bind(x11, "XCreatePixmap", createPixmap) && bind(x11, "XFreePixmap", freePixmap) &&
               bind(x11, "XInitImage", initImage) && bind(x11, "XPutImage", putImage) && bind(x11, "XFlush", flush) &&
               bind(render, "XRenderQueryExtension", queryRender) &&
               bind(render, "XRenderQueryVersion", queryRenderVersion) &&
               bind(render, "XRenderFindVisualFormat", findVisualFormat) &&
               bind(render, "XRenderCreatePicture", createPicture) && bind(render, "XRenderFreePicture", freePicture) &&
               bind(render, "XRenderSetPictureTransform", setPictureTransform) &&
               bind(render, "XRenderSetPictureFilter", setPictureFilter) &&
               bind(render, "XRenderComposite", composite) && bind(render, "XRenderFillRectangles", fillRectangles);
    }

    // Sets both handles to 0, so a second call, from buffer or the destructor, does nothing.
    void freeFrame() {
        if (pixmapPicture) freePicture(display, pixmapPicture);
        if (pixmap) freePixmap(display, pixmap);
        pixmapPicture = pixmap = 0;
    }
};

namespace {

// The shift of an 8-bit colour mask, or -1 for any other mask.
int byteShift(unsigned long mask) {
    // 0xFF0000 gives 16, while a ten-bit mask such as 0x3FF00000 gives -1. The zero test must come
    // first: a zero mask has a shift as wide as the type, which is undefined.
    const int shift = std::countr_zero(mask);
    return mask != 0 && mask == 0xFFul << shift ? shift : -1;
}

}  // namespace

XScaledWindow::XScaledWindow(std::unique_ptr<Server> server) : server_(std::move(server)) {}

XScaledWindow::~XScaledWindow() = default;

// The tests all come before the first X resource is created, so an early return has nothing on the
// server to free.
std::unique_ptr<XScaledWindow> XScaledWindow::open(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL reads this version to know the layout of the structure, so it must be set before the
    // query.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    auto s = std::make_unique<Server>();
    if (!s->load()) return nullptr;
    Display* display = info.info.x11.display;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!s->queryRender(display, &event, &error) || !s->queryRenderVersion(display, &major, &minor) ||
        (major == 0 && minor < 6))
        return nullptr;
    // The buffer's pixel values reach the window unchanged, as those of SDL's
    // surface do, so a DirectColor visual (Xvfb's default) maps them alike.
    XWindowAttributes a;
    if (!s->getWindowAttributes(display, info.info.x11.window, &a) ||
        (a.visual->c_class != TrueColor && a.visual->c_class != DirectColor))
        return nullptr;
    const int red = byteShift(a.visual->red_mask), green = byteShift(a.visual->green_mask),
              blue = byteShift(a.visual->blue_mask);
    if ((a.depth != 24 && a.depth != 32) || red < 0 || green < 0 || blue < 0) return nullptr;
    int count = 0;
    XPixmapFormatValues* formats = s->listPixmapFormats(display, &count);
    bool pixels32 = false;
    // The server may store a 24-bit depth in another pixel size, while the buffer holds 32-bit
    // values, so the format for this depth is looked up.
    for (int i = 0; i < count; ++i) pixels32 |= formats[i].depth == a.depth && formats[i].bits_per_pixel == 32;
    if (formats) s->free(formats);
    s->format = s->findVisualFormat(display, a.visual);
    if (!pixels32 || !s->format) return nullptr;

    s->display = display;
    s->window = info.info.x11.window;
    s->depth = a.depth;
    s->gc = s->createGC(display, s->window, 0, nullptr);
    s->windowPicture = s->createPicture(display, s->window, s->format, 0, nullptr);
    std::unique_ptr<XScaledWindow> scaled(new XScaledWindow(std::move(s)));
    const std::uint32_t colours = 0xFFu << red | 0xFFu << green | 0xFFu << blue;
    // At depth 32 the bits that no colour uses are passed on too: with shifts 16, 8 and 0 they are
    // 0xFF000000. At depth 24 there is nothing to set.
    scaled->layout_ = {red, green, blue, a.depth == 32 ? ~colours : 0};
    return scaled;
}

// While the size stays the same, this returns the same memory with its contents. A change of size
// invalidates pixel pointers handed out earlier.
PixelTarget XScaledWindow::buffer(int width, int height) {
    Server& s = *server_;
    if (width != width_ || height != height_ || !s.pixmap) {
        // The old buffer goes first, so two are never held at once.
        pixels_ = {};
        pixels_.resize(static_cast<std::size_t>(width) * height);
        width_ = width;
        height_ = height;
        s.freeFrame();
        s.pixmap = s.createPixmap(s.display, s.window, width, height, s.depth);
        s.pixmapPicture = s.createPicture(s.display, s.pixmap, s.format, 0, nullptr);
        s.setPictureFilter(s.display, s.pixmapPicture, FilterNearest, nullptr, 0);
        // The new picture has no transform yet; 0 makes composite set one.
        s.scale = 0;
        s.image = {};
        s.image.width = width;
        s.image.height = height;
        s.image.format = ZPixmap;
        // Xlib reads straight from pixels_, so the image must be set up again whenever the vector
        // is resized.
        s.image.data = reinterpret_cast<char*>(pixels_.data());
        // The pixels are written as native 32-bit integers; with the order stated, Xlib can swap
        // bytes for a server that differs.
        s.image.byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
        s.image.bitmap_unit = 32;
        s.image.bitmap_bit_order = s.image.byte_order;
        s.image.bitmap_pad = 32;
        s.image.depth = s.depth;
        s.image.bytes_per_line = width * 4;
        s.image.bits_per_pixel = 32;
        s.image.red_mask = 0xFFul << layout_.redShift;
        s.image.green_mask = 0xFFul << layout_.greenShift;
        s.image.blue_mask = 0xFFul << layout_.blueShift;
        // Comes last because it checks the fields above and installs the image's functions
        // according to them.
        s.initImage(&s.image);
    }
    return {pixels_.data(), width_, width_, height_};
}

void XScaledWindow::send(RowSpan rows) {
    Server& s = *server_;
    // Rows keep their position between buffer and pixmap, and last is exclusive: 16 to 32 sends 16
    // rows.
    s.putImage(s.display, s.pixmap, s.gc, &s.image, 0, rows.first, 0, rows.first, width_, rows.last - rows.first);
}

void XScaledWindow::composite(RowSpan rows, const Placement& place) {
    Server& s = *server_;
    const int k = place.scale;
    if (k != s.scale) {
        // Window pixel centres map to frame pixels divided by the scale. Up to
        // 10x (6400 pixels wide) the nearest 16.16 value of 1 / scale lands in
        // the right frame pixel everywhere; beyond, the exact projective form,
        // which the server computes about 2.5 times slower.
        const bool affine = k <= 10;
        const XFixed unit = affine ? static_cast<XFixed>(std::lround(65536.0 / k)) : XDoubleToFixed(1);
        // At scale 4 the centre of window pixel 10 maps to 10.5 / 4 = 2.625, in frame pixel 2. At
        // scale 12 the diagonal is 1, 1, 12 and the server divides by the last element.
        XTransform t{{{unit, 0, 0}, {0, unit, 0}, {0, 0, XDoubleToFixed(affine ? 1 : k)}}};
        s.setPictureTransform(s.display, s.pixmapPicture, &t);
        s.scale = k;
    }
    // Source coordinates are counted after scaling, since the transform is applied to them. Rows
    // 16 to 32 at scale 2 with place.y 10 read from y 32, land at y 42 and are 32 high.
    s.composite(s.display, PictOpSrc, s.pixmapPicture, None, s.windowPicture, 0, rows.first * k, 0, 0, place.x,
                place.y + rows.first * k, static_cast<unsigned>(width_ * k),
                static_cast<unsigned>((rows.last - rows.first) * k));
}

// Does not store the placement, so a moved or rescaled frame has to go through showWhole;
// otherwise showAgain would use the old position.
void XScaledWindow::show(RowSpan rows, const Placement& place) {
    rows = {std::max(rows.first, 0), std::min(rows.last, height_)};
    if (rows.empty()) return;
    send(rows);
    composite(rows, place);
    server_->flush(server_->display);
}

// The placement and window size are stored first because showAgain draws from them.
void XScaledWindow::showWhole(const Placement& place, int windowWidth, int windowHeight) {
    place_ = place;
    windowWidth_ = windowWidth;
    windowHeight_ = windowHeight;
    send({0, height_});
    showAgain();
}

void XScaledWindow::showAgain() {
    Server& s = *server_;
    const Placement& p = place_;
    const int right = p.x + p.width, bottom = p.y + p.height;
    // Four bands surround the frame and leave its area alone, so it does not flash black. A 1280
    // by 960 frame at 10, 20 in a 1300 by 1000 window gets bands 20 high above and below, and 10
    // wide at each side. Negative sizes are cut to 0, since as unsigned shorts they would become
    // huge.
    const XRectangle around[] = {
        {0, 0, static_cast<unsigned short>(windowWidth_), static_cast<unsigned short>(std::max(0, p.y))},
        {0, static_cast<short>(bottom), static_cast<unsigned short>(windowWidth_),
         static_cast<unsigned short>(std::max(0, windowHeight_ - bottom))},
        {0, static_cast<short>(p.y), static_cast<unsigned short>(std::max(0, p.x)),
         static_cast<unsigned short>(p.height)},
        {static_cast<short>(right), static_cast<short>(p.y),
         static_cast<unsigned short>(std::max(0, windowWidth_ - right)), static_cast<unsigned short>(p.height)}};
    const XRenderColor black{0, 0, 0, 0xFFFF};
    s.fillRectangles(s.display, PictOpSrc, s.windowPicture, &black, around, 4);
    composite({0, height_}, p);
    s.flush(s.display);
}

}  // namespace tembrix
