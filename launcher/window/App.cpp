/*
 * Builds the launcher window with GTK 3 and runs it from start-up to tear-down. One object holds
 * the widgets, the form state and the last layout, and these are meant for the GTK thread. Work
 * that takes time runs on threads that get a copy of the job context and answer by posting records
 * to a queue. An idle callback drains that queue on the main loop, changes the state, copies it
 * into the controls and then carries out the actions that follow. Sizes and places come from a
 * layout computed for the form's width, height, DPI and scroll offset. GTK must be initialised and
 * the window made before the controls, and events that arrive before the form is ready are
 * ignored.
 */
#include "launcher/window/App.h"

#include "core/Log.h"
#include "launcher/window/Dialogs.h"

#include <fmt/format.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <thread>
#include <vector>
#include <unistd.h>

namespace OV::Launcher {

namespace {

// One control of the form and its widget. The widget belongs to the GTK container it is put into,
// so copying or dropping a Control frees nothing.
struct Control {
    int32_t id = 0;
    ControlKind kind = ControlKind::Static;
    GtkWidget* widget = nullptr;
    LogicalRect rect;                  // last laid-out rectangle, unscrolled
    // The -1 values match no real placement, so the first layout moves and sizes every control it
    // places. OnDpiChanged puts them back for the same effect.
    PixelRect placed{-1, -1, -1, -1};  // where the widget was last put
    std::string text;                  // the text of buttons and statics
};

// The form container: a GtkLayout (children at absolute places, no size request of its
// own) that lays its children out from its new size before it allocates them, so that
// a resize places every control in the same pass.
struct OvForm {
    // GObject casts between the instance and its parent by address, so the parent must be the
    // first member. The same holds for the class struct below.
    GtkLayout parent;
};
struct OvFormClass {
    GtkLayoutClass parent_class;
};
using FormAllocateHook = void (*)(void* app, int width, int height);

// The macro declares ov_form_init and ov_form_class_init and defines ov_form_get_type and
// ov_form_parent_class, so the functions below must keep exactly these names.
G_DEFINE_TYPE(OvForm, ov_form, GTK_TYPE_LAYOUT)

void ov_form_size_allocate(GtkWidget* widget, GtkAllocation* allocation) {
    // The hook and its argument are attached to the widget by CreateWindow. A form without them is
    // allocated like a plain GtkLayout.
    auto hook = reinterpret_cast<FormAllocateHook>(g_object_get_data(G_OBJECT(widget), "ov-allocate"));
    if (hook) hook(g_object_get_data(G_OBJECT(widget), "ov-app"), allocation->width, allocation->height);
    // The parent's allocation comes last because it hands the children their places. Positions
    // changed by the hook would otherwise wait for another pass.
    GTK_WIDGET_CLASS(ov_form_parent_class)->size_allocate(widget, allocation);
}

void ov_form_class_init(OvFormClass* type) { GTK_WIDGET_CLASS(type)->size_allocate = ov_form_size_allocate; }
void ov_form_init(OvForm*) {}

// Gives a CSS and Pango colour with two lower-case hex digits per channel, so 255, 0, 16 becomes
// #ff0010.
std::string HexColour(Rgb colour) { return fmt::format("#{:02x}{:02x}{:02x}", colour.r, colour.g, colour.b); }

// Cairo takes channels from 0 to 1, hence the division: 255 becomes 1.0 and 51 becomes 0.2.
void SetSource(cairo_t* cr, Rgb colour) { cairo_set_source_rgb(cr, colour.r / 255.0, colour.g / 255.0, colour.b / 255.0); }

// A rounded rectangle as RoundRect draws it: filled, with a one-pixel outline inside
// the rectangle; corner is the width (and height) of the rounding ellipse.
void RoundRect(cairo_t* cr, double x, double y, double width, double height, double corner, Rgb fill, Rgb outline) {
    // The corner is a diameter, so a corner of 8 gives a radius of 4. Capping it at half the width
    // and height keeps the arcs of a small rectangle from overlapping.
    const double radius = std::min({corner / 2.0, width / 2.0, height / 2.0});
    // A one-pixel line is centred on its path, so the path runs through pixel centres. With x 0
    // and width 100 it goes from 0.5 to 99.5, and the stroke covers just the first and last pixel
    // columns instead of blurring over two.
    const double left = x + 0.5, top = y + 0.5, right = x + width - 0.5, bottom = y + height - 0.5;
    // Without a new sub-path, the first arc would be joined by a line to any current point left in
    // the context.
    cairo_new_sub_path(cr);
    // The arcs run clockwise from the top right corner. Cairo links each arc to the end of the one
    // before it with a straight line, which draws the sides, so the order of the four calls
    // matters.
    cairo_arc(cr, right - radius, top + radius, radius, -G_PI / 2, 0);
    cairo_arc(cr, right - radius, bottom - radius, radius, 0, G_PI / 2);
    cairo_arc(cr, left + radius, bottom - radius, radius, G_PI / 2, G_PI);
    cairo_arc(cr, left + radius, top + radius, radius, G_PI, 3 * G_PI / 2);
    cairo_close_path(cr);
    SetSource(cr, fill);
    // Keeps the path so that the outline below can stroke the same shape. The outline goes on top
    // of the fill.
    cairo_fill_preserve(cr);
    SetSource(cr, outline);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
}

enum class TextAlign { Left, Centre, Right };

// One line of text, vertically centred in the rectangle and clipped to it. With fit,
// a text wider than the rectangle (less a small margin) is drawn smaller to fit: the
// window's font is wider than the one the form was designed for.
void DrawText(cairo_t* cr, const std::string& text, const PixelRect& rect, FontIndex font, int32_t dpi, Rgb colour,
              TextAlign align, bool fit = false) {
    const FontSpec spec = GetFontSpec(font);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, kFontFamily);
    pango_font_description_set_weight(description, static_cast<PangoWeight>(spec.weight));
    // An absolute size is in device pixels times PANGO_SCALE, so Pango applies no resolution of
    // its own. FontPixels has already accounted for the DPI, and a point size here would be scaled
    // twice.
    pango_font_description_set_absolute_size(description, FontPixels(spec.points, dpi) * double(PANGO_SCALE));
    pango_layout_set_font_description(layout, description);
    pango_layout_set_text(layout, text.c_str(), -1);
    // Line breaks in the text are shown as a symbol and do not start a new line, which keeps the
    // height to one line.
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    // The margin is taken from both sides. If Scale(4, dpi) is 4, a rectangle 100 wide leaves room
    // for 92 pixels of text.
    const int room = rect.width - 2 * Scale(4, dpi);
    if (fit && width > room && room > 0) {
        // The font shrinks by the ratio of room to measured width: text 115 wide in a room of 92
        // is set at 0.8 of its size. The check for a positive room keeps a very narrow rectangle
        // from asking for a zero or negative size.
        pango_font_description_set_absolute_size(
            description, FontPixels(spec.points, dpi) * double(PANGO_SCALE) * room / double(width));
        pango_layout_set_font_description(layout, description);
        // Measured again because both the width and the height have changed, and the alignment
        // below uses them.
        pango_layout_get_pixel_size(layout, &width, &height);
    }
    double x = rect.x;
    if (align == TextAlign::Right) x = rect.x + rect.width - width;
    if (align == TextAlign::Centre) x = rect.x + (rect.width - width) / 2.0;
    const double y = rect.y + (rect.height - height) / 2.0;
    // The clip would otherwise stay in force for whatever is drawn next with this context; the
    // restore below removes it.
    cairo_save(cr);
    cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
    cairo_clip(cr);
    SetSource(cr, colour);
    // Starting at a whole pixel keeps centred text, whose place may end in a half, from being
    // drawn blurred.
    cairo_move_to(cr, std::floor(x), std::floor(y));
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    // The layout keeps its own copy of the description, so both have to be released here.
    pango_font_description_free(description);
    g_object_unref(layout);
}

// GTK gives this setting in 1024ths of a dot per inch: 98304 means 96 and 147456 means 144. An
// unset value is -1, and that or a missing settings object gives 96. The result never goes below
// 24, which keeps scaled sizes from collapsing.
int32_t ReadSystemDpi() {
    GtkSettings* settings = gtk_settings_get_default();
    gint xftDpi = -1;
    if (settings) g_object_get(settings, "gtk-xft-dpi", &xftDpi, nullptr);
    if (xftDpi <= 0) return 96;
    return std::max(24, static_cast<int32_t>(std::lround(xftDpi / 1024.0)));
}

// The longest start of text (cut at a character, "…" added) that the label's font,
// wrapped at width pixels, lays out within height pixels; the whole text when it fits.
std::string FitToBox(GtkWidget* label, const std::string& text, int width, int height) {
    // Made from the label so that it measures with the label's own CSS font. The class and the
    // style provider must therefore be in place for the result to match what is shown.
    PangoLayout* layout = gtk_widget_create_pango_layout(label, nullptr);
    pango_layout_set_width(layout, width * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    // Only the height is tested. The width is kept by the wrapping, which may break inside a word
    // when the word alone is wider than the box.
    const auto fits = [&](const std::string& candidate) {
        pango_layout_set_text(layout, candidate.c_str(), -1);
        int w = 0, h = 0;
        pango_layout_get_pixel_size(layout, &w, &h);
        return h <= height;
    };
    std::string shown = text;
    if (!fits(text)) {
        // Character starts (UTF-8 lead bytes), searched for the longest prefix that fits.
        std::vector<size_t> starts;
        // UTF-8 continuation bytes have 10 as their top two bits, so every other byte starts a
        // character. For "aéb" the starts are 0, 1 and 3.
        for (size_t i = 0; i < text.size(); ++i)
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
        const auto cut = [&](size_t count) {
            // The start of character number count is where a prefix of count characters ends. With
            // starts 0, 1 and 3, a count of 2 takes three bytes, "aé". A count equal to the number
            // of starts takes the whole text.
            std::string prefix = text.substr(0, count < starts.size() ? starts[count] : text.size());
            while (!prefix.empty() && (prefix.back() == ' ' || prefix.back() == '\n')) prefix.pop_back();
            return prefix + "\u2026";
        };
        // A binary search, which relies on a longer prefix never needing less height than a
        // shorter one.
        size_t low = 0, high = starts.size();  // cut(low) fits or low is 0
        while (low < high) {
            // Rounding up is what ends the loop. With low 0 and high 1 the middle is 1, so either
            // branch closes the gap; rounding down would give 0 and leave low unchanged for ever.
            const size_t middle = (low + high + 1) / 2;
            if (fits(cut(middle)))
                low = middle;
            else
                high = middle - 1;
        }
        // When not even one character fits, low is 0 and the result is the ellipsis alone, even if
        // the box is too low for that as well.
        shown = cut(low);
    }
    g_object_unref(layout);
    return shown;
}

// The window and its logic. Callbacks, timers and idle sources hold a bare pointer to this object,
// so it must outlive them: Run removes or drains the sources and the destructor disconnects the
// settings handler. Worker threads are given copies and do not touch the members.
class LauncherApp final : public AppProbe {
public:
    // The services are moved into the member first and copied to the context from there. The
    // context has no queue yet; Run creates it before any worker can start.
    LauncherApp(const Settings& settings, std::filesystem::path gameFolder, std::filesystem::path stateFolder,
                std::shared_ptr<const JobServices> services, const AppHooks& hooks)
        : settings_(settings), services_(std::move(services)), hooks_(hooks) {
        context_.services = services_;
        context_.gameFolder = std::move(gameFolder);
        context_.stateFolder = std::move(stateFolder);
    }

    // The settings object and the screen belong to the process and live on after the window, so a
    // handler or style provider left on them would outlast this object.
    ~LauncherApp() override {
        if (dpiHandler_) g_signal_handler_disconnect(gtk_settings_get_default(), dpiHandler_);
        if (css_) {
            gtk_style_context_remove_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css_));
            g_object_unref(css_);
        }
    }

    int Run();

    // AppProbe
    const FormState& State() const override { return state_; }
    const FormLayout& CurrentLayout() const override { return layout_; }
    int32_t Dpi() const override { return dpi_; }
    std::string ControlText(int32_t id) const override;
    void SetControlText(int32_t id, std::string_view text) override;
    bool ControlEnabled(int32_t id) const override {
        const Control* control = Find(id);
        return control && gtk_widget_is_sensitive(control->widget);
    }
    bool ControlHasFocus(int32_t id) const override {
        const Control* control = Find(id);
        return control && gtk_widget_has_focus(control->widget);
    }
    // Calls Command directly and not through the widget's clicked signal, so whether the button is
    // sensitive plays no part. Begin still makes its own checks on the state.
    void Click(int32_t id) override { Command(id); }
    void Focus(int32_t id) override {
        if (Control* control = Find(id)) gtk_widget_grab_focus(control->widget);
    }
    // Destroying a widget does not emit delete-event, so the question asked there has to be asked
    // here too. A refusal shows its message and leaves the window open.
    bool RequestClose() override {
        if (!CanClose()) return false;
        gtk_widget_destroy(window_);
        return true;
    }
    void* Window() const override { return window_; }
    PixelRect ControlAllocation(int32_t id) const override {
        const Control* control = Find(id);
        return control ? AllocationIn(control->widget) : PixelRect{};
    }
    // The label may hold a shortened text, while ControlText gives the whole one. The label's text
    // is read without its markup, so the colour span of the disc status does not appear.
    std::string ShownText(int32_t id) const override {
        const Control* control = Find(id);
        if (!control || control->kind != ControlKind::Static) return ControlText(id);
        return gtk_label_get_text(GTK_LABEL(control->widget));
    }
    // An empty rectangle means that no scroll bar is on screen. Visible alone is not enough,
    // because a widget can be flagged visible before it is mapped.
    PixelRect ScrollbarAllocation() const override {
        if (!gtk_widget_get_visible(scrollbar_) || !gtk_widget_get_mapped(scrollbar_)) return {};
        return AllocationIn(scrollbar_);
    }

private:
    // Translates the widget's own origin into window coordinates, so the scroll offset of the form
    // is already part of the result.
    PixelRect AllocationIn(GtkWidget* widget) const {
        int x = 0, y = 0;
        gtk_widget_translate_coordinates(widget, window_, 0, 0, &x, &y);
        return {x, y, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget)};
    }
    void ShowStatic(Control& control);
    void PlaceScrollbar();
    // The pointer stays good after CreateControls, since the vector no longer grows. Null means
    // that the form has no such control.
    Control* Find(int32_t id) {
        for (Control& control : controls_)
            if (control.id == id) return &control;
        return nullptr;
    }
    const Control* Find(int32_t id) const { return const_cast<LauncherApp*>(this)->Find(id); }

    void CreateWindow();
    void CreateControls();
    void ApplyCss();
    void Layout();
    void LayoutFor(int width, int height);
    void RefreshControlsNow();
    void ApplyState();
    void SetProgress(int32_t percent);
    bool CanClose();
    void Guarded(const std::function<void()>& action);

    std::string FieldText(int32_t id) const { return ControlText(id); }
    // An empty field stays an empty path, which Begin tests for. Other text is made absolute
    // against the current folder, so that a relative entry keeps its meaning in saved settings and
    // in the job.
    std::filesystem::path FieldPath(int32_t id) const {
        const std::string text = FieldText(id);
        if (text.empty()) return {};
        return std::filesystem::absolute(std::filesystem::path(text));
    }
    // Both values are true when the field is empty, not when it is filled.
    FieldPresence Presence() const { return {FieldText(kDiscField).empty(), FieldText(kSavesField).empty()}; }

    void Command(int32_t id);
    void Begin(Job job);
    void BeginUpdate(const ReleaseOffer& release);
    void OfferReleasePage(const ReleaseOffer& release, const std::string& text);
    void BeginReleaseCheck(bool silent);
    void ChoosePath(int32_t field, bool folder, const std::string& pattern);
    void DetectFfmpeg();
    void InstallFfmpeg();
    void OpenWithShell(const std::string& target);
    void ShowDiscDetails();
    void RunActions(const std::vector<WindowAction>& actions);
    void Restart();

    void DrainQueue();
    void Handle(const WindowRecord& record);
    void OnFieldChanged(int32_t id);
    void OnFocus(int32_t id);
    void OnDpiChanged();

    gboolean DrawForm(cairo_t* cr);
    gboolean DrawButton(const Control& control, cairo_t* cr);
    gboolean DrawProgress(GtkWidget* widget, cairo_t* cr);
    gboolean FocusChain(GtkDirectionType direction);

    // Removes itself after one run. Each notification from the queue adds its own idle source, so
    // a later one may find that its records were already taken.
    static gboolean DrainIdle(gpointer self) {
        static_cast<LauncherApp*>(self)->DrainQueue();
        return G_SOURCE_REMOVE;
    }

    Settings settings_;
    std::shared_ptr<const JobServices> services_;
    AppHooks hooks_;
    // Each worker captures a copy of this. The queue is shared between the copies, so it stays
    // alive for a detached thread that posts after the window has gone.
    JobContext context_;

    GtkWidget* window_ = nullptr;
    GtkWidget* form_ = nullptr;  // GtkLayout: children at absolute positions, no size request
    GtkWidget* scrollbar_ = nullptr;
    GtkAdjustment* adjustment_ = nullptr;
    GtkCssProvider* css_ = nullptr;
    // The widgets' signal handlers keep pointers to these elements, so nothing may be added or
    // removed once CreateControls has returned. The order is also the Tab order.
    std::vector<Control> controls_;

    // Assigning to a std::thread that is still joinable ends the program, so both threads must be
    // joined before they are started again. Handle does so when a result arrives.
    std::thread jobThread_;
    std::thread releaseThread_;
    FormState state_;
    FormLayout layout_;
    int32_t dpi_ = 96;
    // Counted in the units of the logical rectangles, not in pixels. LayoutFor replaces it with
    // the offset that the layout settled on.
    int32_t scroll_ = 0;
    // Id of the button under the pointer, 0 for none. DrawButton compares against it for the hover
    // look.
    int32_t hotButton_ = 0;
    // Id of the edit or button that last gained the focus, 0 before that. It goes into the paint
    // plan and is not cleared when the focus is lost.
    int32_t focusedControl_ = 0;
    // False while the window and the controls are being built. The layout, the commands and the
    // field handlers do nothing until it is set.
    bool ready_ = false;
    // True only while LayoutFor sets the adjustment, so that its value-changed handler can tell
    // this from a user's scrolling.
    bool placing_ = false;
    // Set when the install script is started and cleared by the ShellOutcome record that reports
    // its end, so a second click in between starts nothing.
    bool installRunning_ = false;
    // Set by the destroy signal. From then on the widgets are gone, so code that may run later has
    // to test this before it uses them.
    bool closed_ = false;
    // Source id of the repeating marquee timer, 0 when the bar shows a real percentage. It also
    // prevents a second timer.
    guint marqueeTimer_ = 0;
    // Source id of the pending PlaceScrollbar call, 0 when none waits, so that several layouts in
    // a row queue one call.
    guint scrollbarIdle_ = 0;
    int32_t marqueePhase_ = 0;
    gulong dpiHandler_ = 0;
};

std::string LauncherApp::ControlText(int32_t id) const {
    const Control* control = Find(id);
    if (!control) return {};
    // Edits are read from the widget, since the user can change them at any time. The other kinds
    // keep their text in the control, where a static's text is whole even if the label shows less.
    if (control->kind == ControlKind::Edit) return gtk_entry_get_text(GTK_ENTRY(control->widget));
    return control->text;
}

void LauncherApp::SetControlText(int32_t id, std::string_view text) {
    Control* control = Find(id);
    if (!control) return;
    const std::string value(text);
    switch (control->kind) {
    // Setting a different text emits the changed signal, so OnFieldChanged runs inside this call
    // once the form is ready. Callers that set the state themselves must do so afterwards.
    case ControlKind::Edit: gtk_entry_set_text(GTK_ENTRY(control->widget), value.c_str()); break;
    case ControlKind::Static:
        // Skips the measuring and wrapping for an unchanged text. The disc status always goes
        // through, because its colour can change while its words stay the same.
        if (control->text == value && id != kDiscStatus) break;
        control->text = value;
        ShowStatic(*control);
        break;
    case ControlKind::Button:
        control->text = value;
        // The button widget has no label of its own; DrawButton paints control.text, so a new text
        // appears only after a redraw.
        gtk_widget_queue_draw(control->widget);
        break;
    case ControlKind::Progress: break;
    }
}

// A static shows as much of its text as fits in its box, wrapped at the box's width: a
// longer text never grows the label over its panel. The whole text stays in control.text
// (the disc details box shows a failure in full).
void LauncherApp::ShowStatic(Control& control) {
    GtkLabel* label = GTK_LABEL(control.widget);
    // Before the first layout the placed size is -1 and there is no box to fit to, so the whole
    // text is set. LayoutFor calls this again as soon as the control has its size.
    const bool placed = control.placed.width > 0 && control.placed.height > 0;
    const std::string shown = placed ? FitToBox(control.widget, control.text, control.placed.width, control.placed.height)
                                     : control.text;
    if (control.id == kDiscStatus) {
        // The label parses this text as markup, so a file name with & or < in it would otherwise
        // break the parse. Escaping after the shortening means that a cut cannot split an escape
        // such as &amp;.
        gchar* escaped = g_markup_escape_text(shown.c_str(), -1);
        const std::string markup = fmt::format("<span foreground=\"{}\">{}</span>", HexColour(state_.statusColour), escaped);
        g_free(escaped);
        gtk_label_set_markup(label, markup.c_str());
    } else if (shown != gtk_label_get_text(label)) {
        gtk_label_set_text(label, shown.c_str());
    }
}

// Shown or hidden from an idle callback: changing a sibling's visibility while the box
// is allocating leaves it unallocated until the next resize.
void LauncherApp::PlaceScrollbar() {
    // Cleared first because the source is used up by this run. A layout from now on can then queue
    // another.
    scrollbarIdle_ = 0;
    if (!ready_ || closed_) return;
    if (gtk_widget_get_visible(scrollbar_) != layout_.Scrollable()) gtk_widget_set_visible(scrollbar_, layout_.Scrollable());
}

// Builds the style sheet from the palette and the current DPI. All sizes in it are pixels that
// have already been scaled, so it has to be built again when the DPI changes. Doubled braces are
// literal CSS braces; single ones are filled in by fmt.
void LauncherApp::ApplyCss() {
    const auto font = [&](FontIndex index) {
        const FontSpec spec = GetFontSpec(index);
        return fmt::format("font-family: \"{}\"; font-size: {}px; font-weight: {};", kFontFamily,
                           FontPixels(spec.points, dpi_), spec.weight);
    };
    const int32_t margin = Scale(9, dpi_);
    const std::string css = fmt::format(
        "window.ov-launcher {{ background-color: {bg}; }}\n"
        "layout.ov-form {{ background-color: {bg}; }}\n"
        "entry.ov-field, entry.ov-field:disabled, entry.ov-field:focus {{ background-color: {field}; background-image: none;"
        " color: {light}; caret-color: {light}; border: none; border-radius: 0; box-shadow: none; outline: none;"
        " min-height: 0; padding: 0 {margin}px; {body} }}\n"
        "entry.ov-field selection {{ background-color: {border}; color: {light}; }}\n"
        "label.ov-static {{ color: {light}; background-color: transparent; {body} }}\n"
        "label.ov-heading {{ {heading} }}\n"
        "button.ov-button {{ padding: 0; margin: 0; min-height: 0; min-width: 0; border: none; box-shadow: none; }}\n"
        "scrollbar.ov-scroll, scrollbar.ov-scroll trough {{ background-color: {field}; background-image: none;"
        " border: none; box-shadow: none; }}\n"
        "scrollbar.ov-scroll slider {{ background-color: {border}; background-image: none; border: none;"
        " min-width: {bar}px; min-height: {bar}px; border-radius: {bar}px; }}\n"
        "scrollbar.ov-scroll slider:hover, scrollbar.ov-scroll slider:active {{ background-color: {muted}; }}\n",
        fmt::arg("bg", HexColour(Colour::kBackground)), fmt::arg("field", HexColour(Colour::kField)),
        fmt::arg("light", HexColour(Colour::kLight)), fmt::arg("border", HexColour(Colour::kBorder)),
        fmt::arg("margin", margin), fmt::arg("muted", HexColour(Colour::kMuted)), fmt::arg("bar", Scale(8, dpi_)),
        fmt::arg("body", font(FontIndex::Body)), fmt::arg("heading", font(FontIndex::Heading)));
    // The provider is added to the screen once. Loading new data into it replaces its earlier
    // rules, so a DPI change does not stack up providers.
    if (!css_) {
        css_ = gtk_css_provider_new();
        gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(window_), GTK_STYLE_PROVIDER(css_),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    if (!gtk_css_provider_load_from_data(css_, css.c_str(), -1, nullptr))
        throw std::runtime_error("Cannot create the launcher fonts.");
}

void LauncherApp::CreateWindow() {
    dpi_ = ReadSystemDpi();
    GdkDisplay* display = gdk_display_get_default();
    // A display may name no primary monitor, as is usual under Wayland, so the first monitor
    // stands in for it. With no monitor at all there is no work area to size the window by.
    GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
    if (!monitor && display && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) throw std::runtime_error("Cannot read screen work area.");
    GdkRectangle work{};
    gdk_monitor_get_workarea(monitor, &work);
    if (work.width <= 0 || work.height <= 0) throw std::runtime_error("Cannot read screen work area.");
    // The window opens at its designed size unless the screen is too small. If Scale(24, dpi_) is
    // 24, a work area 1366 wide limits it to 1342. The same rule applies to the height, and the
    // move below centres the result in the work area.
    const int32_t width = std::min(work.width - Scale(24, dpi_), Scale(kInitialWidth, dpi_));
    const int32_t height = std::min(work.height - Scale(24, dpi_), Scale(kInitialHeight, dpi_));

    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (!window_) throw std::runtime_error("Cannot create launcher window.");
    gtk_window_set_title(GTK_WINDOW(window_), kWindowTitle);
    gtk_window_set_default_size(GTK_WINDOW(window_), width, height);
    gtk_window_move(GTK_WINDOW(window_), work.x + (work.width - width) / 2, work.y + (work.height - height) / 2);
    gtk_style_context_add_class(gtk_widget_get_style_context(window_), "ov-launcher");

    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    form_ = GTK_WIDGET(g_object_new(ov_form_get_type(), nullptr));
    g_object_set_data(G_OBJECT(form_), "ov-app", this);
    // The leading plus turns the lambda into a plain function pointer, which is what widget data
    // can hold. Its signature has to match FormAllocateHook, because ov_form_size_allocate casts
    // it back without a check.
    g_object_set_data(G_OBJECT(form_), "ov-allocate", reinterpret_cast<gpointer>(+[](void* self, int width, int height) {
                          static_cast<LauncherApp*>(self)->LayoutFor(width, height);
                      }));
    gtk_style_context_add_class(gtk_widget_get_style_context(form_), "ov-form");
    // A widget gets wheel events only if its event mask asks for them.
    gtk_widget_add_events(form_, GDK_SCROLL_MASK);
    // The range, page and step sizes are unscaled form units, so the bar's value can be used as
    // scroll_ as it is. LayoutFor sets the range again for each layout.
    adjustment_ = gtk_adjustment_new(0, 0, kFormHeight, kScrollLine, kScrollPage, kFormHeight);
    scrollbar_ = gtk_scrollbar_new(GTK_ORIENTATION_VERTICAL, adjustment_);
    gtk_style_context_add_class(gtk_widget_get_style_context(scrollbar_), "ov-scroll");
    gtk_widget_set_no_show_all(scrollbar_, TRUE);  // its visibility follows the layout only
    gtk_box_pack_start(GTK_BOX(box), form_, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(box), scrollbar_, FALSE, FALSE, 0);
    // The form asks for no size of its own, so the smallest window size is requested on the box
    // around it.
    gtk_widget_set_size_request(box, Scale(kMinTrackWidth, dpi_), Scale(kMinTrackHeight, dpi_));
    gtk_container_add(GTK_CONTAINER(window_), box);

    g_signal_connect(window_, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                         LauncherApp* app = static_cast<LauncherApp*>(self);
                         // Returning TRUE stops GTK from destroying the window, which is its
                         // default answer to a close request.
                         return app->CanClose() ? FALSE : TRUE;
                     }),
                     this);
    g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                         static_cast<LauncherApp*>(self)->closed_ = true;
                         // The window can be destroyed from the onReady hook, before a main loop
                         // runs. There is nothing to quit then, and Run skips the loop because
                         // closed_ is set.
                         if (gtk_main_level() > 0) gtk_main_quit();
                     }),
                     this);
    g_signal_connect(form_, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer self) -> gboolean {
                         return static_cast<LauncherApp*>(self)->DrawForm(cr);
                     }),
                     this);
    // This runs ahead of GTK's own focus handling. A TRUE from FocusChain ends the search there,
    // and a FALSE lets GTK carry on.
    g_signal_connect(form_, "focus", G_CALLBACK(+[](GtkWidget*, GtkDirectionType direction, gpointer self) -> gboolean {
                         return static_cast<LauncherApp*>(self)->FocusChain(direction);
                     }),
                     this);
    g_signal_connect(form_, "scroll-event", G_CALLBACK(+[](GtkWidget*, GdkEventScroll* event, gpointer self) -> gboolean {
                         LauncherApp* app = static_cast<LauncherApp*>(self);
                         int32_t delta = 0;
                         if (event->direction == GDK_SCROLL_UP) delta = 120;
                         if (event->direction == GDK_SCROLL_DOWN) delta = -120;
                         // WheelScroll is given 120 for a whole step, positive for up. GTK's
                         // smooth delta is positive for down, so the sign is turned: 0.5 becomes
                         // -60 and -1 becomes 120.
                         if (event->direction == GDK_SCROLL_SMOOTH) delta = static_cast<int32_t>(-event->delta_y * 120);
                         app->scroll_ = WheelScroll(app->scroll_, delta);
                         app->Layout();
                         return TRUE;
                     }),
                     this);
    g_signal_connect(adjustment_, "value-changed", G_CALLBACK(+[](GtkAdjustment* adjustment, gpointer self) {
                         LauncherApp* app = static_cast<LauncherApp*>(self);
                         // The value was set by LayoutFor itself. Laying out again from here would
                         // enter it a second time before it has finished.
                         if (app->placing_) return;
                         app->scroll_ = static_cast<int32_t>(gtk_adjustment_get_value(adjustment));
                         app->Layout();
                     }),
                     this);
    // The id is kept because this object is not destroyed with the window; the destructor uses it
    // to disconnect.
    dpiHandler_ = g_signal_connect(gtk_settings_get_default(), "notify::gtk-xft-dpi",
                     G_CALLBACK(+[](GObject*, GParamSpec*, gpointer self) { static_cast<LauncherApp*>(self)->OnDpiChanged(); }),
                     this);
    // Comes after the window exists, since the provider is added to the window's screen, and after
    // dpi_ has been read.
    ApplyCss();
}

// Works in two passes. The first makes the widgets and fills the vector; the second connects the
// signals, because growing the vector moves its elements and would leave earlier pointers
// dangling.
void LauncherApp::CreateControls() {
    for (const ControlSpec& spec : LauncherControls()) {
        Control control;
        control.id = spec.id;
        control.kind = spec.kind;
        switch (spec.kind) {
        case ControlKind::Edit: {
            control.widget = gtk_entry_new();
            GtkEntry* entry = GTK_ENTRY(control.widget);
            gtk_entry_set_has_frame(entry, FALSE);
            gtk_entry_set_placeholder_text(entry, spec.placeholder);
            // An edit that is neither the disc nor the saves field gets the FFmpeg path, so a new
            // edit in the specification needs a case of its own here.
            const std::filesystem::path& initial = spec.id == kDiscField    ? settings_.cue
                                                   : spec.id == kSavesField ? settings_.saves
                                                                            : settings_.ffmpeg;
            // No changed handler is connected yet, so filling in the saved paths does not count as
            // an edit by the user.
            gtk_entry_set_text(entry, initial.string().c_str());
            gtk_style_context_add_class(gtk_widget_get_style_context(control.widget), "ov-field");
            break;
        }
        case ControlKind::Button:
            control.widget = gtk_button_new();
            control.text = spec.text;
            gtk_widget_set_can_focus(control.widget, TRUE);
            gtk_style_context_add_class(gtk_widget_get_style_context(control.widget), "ov-button");
            gtk_widget_add_events(control.widget, GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
            break;
        case ControlKind::Static: {
            control.text = spec.id == kFfmpegStatus ? state_.ffmpegStatus : spec.text;
            control.widget = gtk_label_new(control.text.c_str());
            GtkLabel* label = GTK_LABEL(control.widget);
            gtk_label_set_xalign(label, spec.alignRight ? 1.0f : 0.0f);
            gtk_label_set_yalign(label, 0.0f);
            gtk_label_set_line_wrap(label, TRUE);
            gtk_label_set_line_wrap_mode(label, PANGO_WRAP_WORD_CHAR);
            GtkStyleContext* style = gtk_widget_get_style_context(control.widget);
            gtk_style_context_add_class(style, "ov-static");
            if (spec.id == kStatusHeading) gtk_style_context_add_class(style, "ov-heading");
            break;
        }
        case ControlKind::Progress: control.widget = gtk_drawing_area_new(); break;
        }
        if (!control.widget) throw std::runtime_error("Cannot create launcher controls.");
        gtk_layout_put(GTK_LAYOUT(form_), control.widget, 0, 0);
        // A placeholder size. The real place and size come from LayoutFor, which sees that nothing
        // has been placed yet.
        gtk_widget_set_size_request(control.widget, 1, 1);
        controls_.push_back(std::move(control));
    }
    // Signals after the vector is complete, so that the pointers stay put.
    for (Control& control : controls_) {
        g_object_set_data(G_OBJECT(control.widget), "ov-control", &control);
        if (control.kind == ControlKind::Edit || control.kind == ControlKind::Button)
            g_signal_connect(control.widget, "focus-in-event",
                             G_CALLBACK(+[](GtkWidget* widget, GdkEvent*, gpointer self) -> gboolean {
                                 auto* c = static_cast<Control*>(g_object_get_data(G_OBJECT(widget), "ov-control"));
                                 static_cast<LauncherApp*>(self)->OnFocus(c->id);
                                 // FALSE lets the widget go on to handle the focus itself; an
                                 // entry needs that to show its caret.
                                 return FALSE;
                             }),
                             this);
        if (control.kind == ControlKind::Edit) {
            g_signal_connect(control.widget, "changed", G_CALLBACK(+[](GtkEditable* editable, gpointer self) {
                                 auto* c = static_cast<Control*>(g_object_get_data(G_OBJECT(editable), "ov-control"));
                                 static_cast<LauncherApp*>(self)->OnFieldChanged(c->id);
                             }),
                             this);
        } else if (control.kind == ControlKind::Button) {
            g_signal_connect(control.widget, "draw", G_CALLBACK(+[](GtkWidget* widget, cairo_t* cr, gpointer self) -> gboolean {
                                 auto* c = static_cast<Control*>(g_object_get_data(G_OBJECT(widget), "ov-control"));
                                 // DrawButton returns TRUE, which keeps GTK from drawing its own
                                 // button over the painted one.
                                 return static_cast<LauncherApp*>(self)->DrawButton(*c, cr);
                             }),
                             this);
            g_signal_connect(control.widget, "clicked", G_CALLBACK(+[](GtkButton* button, gpointer self) {
                                 auto* c = static_cast<Control*>(g_object_get_data(G_OBJECT(button), "ov-control"));
                                 static_cast<LauncherApp*>(self)->Command(c->id);
                             }),
                             this);
            g_signal_connect(control.widget, "enter-notify-event",
                             G_CALLBACK(+[](GtkWidget* widget, GdkEventCrossing*, gpointer self) -> gboolean {
                                 auto* c = static_cast<Control*>(g_object_get_data(G_OBJECT(widget), "ov-control"));
                                 LauncherApp* app = static_cast<LauncherApp*>(self);
                                 // Redraws only when the hovered button changes.
                                 if (app->hotButton_ != c->id) {
                                     app->hotButton_ = c->id;
                                     gtk_widget_queue_draw(widget);
                                 }
                                 return FALSE;
                             }),
                             this);
            g_signal_connect(control.widget, "leave-notify-event",
                             G_CALLBACK(+[](GtkWidget* widget, GdkEventCrossing*, gpointer self) -> gboolean {
                                 static_cast<LauncherApp*>(self)->hotButton_ = 0;
                                 gtk_widget_queue_draw(widget);
                                 return FALSE;
                             }),
                             this);
        } else if (control.kind == ControlKind::Progress) {
            g_signal_connect(control.widget, "draw", G_CALLBACK(+[](GtkWidget* widget, cairo_t* cr, gpointer self) -> gboolean {
                                 return static_cast<LauncherApp*>(self)->DrawProgress(widget, cr);
                             }),
                             this);
        }
    }
}

// Runs the whole life of the window on the calling thread and returns 0 once it is closed and both
// worker threads have ended. A failure to set up the window is thrown to the caller, not shown in
// a box.
int LauncherApp::Run() {
    if (!EnsureGtk()) throw std::runtime_error("Cannot initialize the window system. Is a display available?");
    // Post may be called from a worker, and the callback runs there too. g_idle_add may be used
    // from any thread and moves the draining to the main loop, where widgets may be touched.
    context_.queue = std::make_shared<WindowQueue>([this] { g_idle_add(&LauncherApp::DrainIdle, this); });
    CreateWindow();
    CreateControls();
    state_.ffmpegStatus = settings_.ffmpeg.empty() ? "FFmpeg not found" : "FFmpeg path selected";
    SetControlText(kFfmpegStatus, state_.ffmpegStatus);

    // Set before the window is shown, so that the first allocation already lays out the controls.
    ready_ = true;
    gtk_widget_show_all(window_);
    // GTK may give the focus to the first field when the window is shown. Taking it away and
    // clearing focusedControl_ lets the form start with no field marked.
    gtk_window_set_focus(GTK_WINDOW(window_), nullptr);
    focusedControl_ = 0;
    Layout();
    RefreshControlsNow();
    // Posted as a record and not called directly, so that the first verification starts from the
    // main loop like any later event. Handle drops it when the disc field is empty.
    context_.queue->Post(StartupVerify{});
    Guarded([this] { BeginReleaseCheck(true); });
    // The hook may drive the window through AppProbe and even close it, so closed_ is tested
    // before the loop is entered.
    if (hooks_.onReady) hooks_.onReady(*this);

    if (!closed_) gtk_main();

    // Tear-down: refuse further records, wait for the workers (a worker ends soon after
    // its last post), and let idle callbacks already queued find the queue closed.
    context_.queue->Close();
    // The timer and the idle source both point at this object and the widgets. Left in place, they
    // could still fire in the loop below that works off pending events.
    if (marqueeTimer_) g_source_remove(marqueeTimer_);
    marqueeTimer_ = 0;
    if (scrollbarIdle_) g_source_remove(scrollbarIdle_);
    scrollbarIdle_ = 0;
    // Run waits here for as long as a worker needs. Joining comes before the last round of events,
    // because a running worker could still add an idle callback that points at this object.
    if (jobThread_.joinable()) jobThread_.join();
    if (releaseThread_.joinable()) releaseThread_.join();
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    return 0;
}

// Lays out again for the size that the form already has, for when the scroll offset, focus or DPI
// has changed.
void LauncherApp::Layout() {
    if (!ready_ || closed_) return;
    GtkAllocation allocation{};
    gtk_widget_get_allocation(form_, &allocation);
    LayoutFor(allocation.width, allocation.height);
}

void LauncherApp::LayoutFor(int width, int height) {
    // A widget that has not been allocated yet reports a size of 1 by 1, which is no size to lay
    // out for.
    if (!ready_ || closed_ || width <= 1 || height <= 1) return;
    layout_ = ComputeLayout(width, height, dpi_, scroll_);
    // The offset that was asked for may lie outside the range for this size, so the one the layout
    // used is taken over. Otherwise the painted boxes and the controls would not line up.
    scroll_ = layout_.scroll;
    placing_ = true;
    // May emit value-changed before it returns, which is why placing_ is set around it.
    gtk_adjustment_configure(adjustment_, scroll_, 0, layout_.height, kScrollLine, kScrollPage, layout_.visible);
    placing_ = false;
    // Compares with the bar's present state and queues at most one change. PlaceScrollbar looks at
    // the layout again when it runs, so a size that has changed back in the meantime does no harm.
    if (gtk_widget_get_visible(scrollbar_) != layout_.Scrollable() && !scrollbarIdle_)
        scrollbarIdle_ = g_idle_add(+[](gpointer self) -> gboolean {
            static_cast<LauncherApp*>(self)->PlaceScrollbar();
            return G_SOURCE_REMOVE;
        }, this);
    for (const PlacedControl& placed : layout_.controls) {
        Control* control = Find(placed.id);
        if (!control) continue;
        control->rect = placed.rect;
        const PixelRect pixels = ControlPixels(placed.rect, dpi_, scroll_);
        // Leaves a control alone when its pixels are the same. Requesting sizes and moving widgets
        // makes GTK allocate again, and this hook would then run again too.
        if (pixels == control->placed) continue;
        const bool resized = pixels.width != control->placed.width || pixels.height != control->placed.height;
        if (resized) gtk_widget_set_size_request(control->widget, pixels.width, pixels.height);
        gtk_layout_move(GTK_LAYOUT(form_), control->widget, pixels.x, pixels.y);
        control->placed = pixels;
        // Comes after placed has been updated, because ShowStatic fits the text to that box. A
        // mere move, as in scrolling, keeps the old line breaks and needs no new fit.
        if (resized && control->kind == ControlKind::Static) ShowStatic(*control);
    }
    gtk_widget_queue_draw(window_);
}

// Enables and disables the controls from the state and from which fields are empty, so it has to
// follow a change to either. ApplyState does not do this.
void LauncherApp::RefreshControlsNow() {
    const std::vector<ControlEnable> enables = RefreshControls(state_, Presence());
    for (const ControlEnable& entry : enables)
        if (Control* control = Find(entry.id)) gtk_widget_set_sensitive(control->widget, entry.enabled);
    if (window_) gtk_widget_queue_draw(window_);
}

// Copies the texts and the progress from state_ to the widgets. Code that changes state_ has to
// call this for the change to be seen.
void LauncherApp::ApplyState() {
    SetControlText(kDiscStatus, state_.discStatus);
    SetControlText(kStatusHeading, state_.heading);
    SetControlText(kStatusDetail, state_.detail);
    SetControlText(kFfmpegStatus, state_.ffmpegStatus);
    SetControlText(kDiscDetails, state_.detailsButton);
    SetControlText(kCheckUpdates, state_.updatesButton);
    SetProgress(state_.progress);
}

// A negative percentage selects the marquee. Values are limited first: 130 becomes 100 and -5
// becomes -1.
void LauncherApp::SetProgress(int32_t percent) {
    state_.progress = percent < 0 ? -1 : std::min(percent, 100);
    if (percent < 0 && !marqueeTimer_) {
        // The timer only advances the phase and asks for a redraw; DrawProgress turns the phase
        // into a position.
        marqueeTimer_ = g_timeout_add(40, +[](gpointer self) -> gboolean {
            LauncherApp* app = static_cast<LauncherApp*>(self);
            ++app->marqueePhase_;
            if (Control* bar = app->Find(kProgress)) gtk_widget_queue_draw(bar->widget);
            return G_SOURCE_CONTINUE;
        }, this);
    } else if (percent >= 0 && marqueeTimer_) {
        g_source_remove(marqueeTimer_);
        marqueeTimer_ = 0;
    }
    if (Control* bar = Find(kProgress)) gtk_widget_queue_draw(bar->widget);
}

// A refusal also shows a message, so this is not a silent test. Only a running job holds the
// window open.
bool LauncherApp::CanClose() {
    if (state_.busyJob == Job::None) return true;
    ShowLauncherError(window_, kCloseRefusal);
    return false;
}

// GTK calls the handlers from C code, through which a C++ exception must not pass. The exception
// ends the action at the point where it was thrown and becomes an error box; steps that were
// already done stay done.
void LauncherApp::Guarded(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        ShowLauncherError(window_, error.what());
    }
}

void LauncherApp::Command(int32_t id) {
    // The single entry for buttons and for AppProbe's Click. Ids without a case do nothing.
    if (!ready_) return;
    Guarded([&] {
        switch (id) {
        case kChooseDisc: ChoosePath(kDiscField, false, "*.cue;*.chd;*.bin"); break;
        case kChooseFolder: ChoosePath(kSavesField, true, ""); break;
        case kBrowseFfmpeg: ChoosePath(kFfmpegField, false, "ffmpeg"); break;
        case kDetectFfmpeg: DetectFfmpeg(); break;
        case kDownloadFfmpeg: OpenWithShell(kFfmpegDownloadPage); break;
        case kInstallFfmpeg: InstallFfmpeg(); break;
        case kPlay: Begin(Job::Play); break;
        case kSetupLog: {
            const std::filesystem::path log = context_.stateFolder / "setup.log";
            if (!std::filesystem::exists(log))
                ShowLauncherError(window_, "No setup log yet. Setup output appears here after preparation starts.");
            else
                OpenWithShell(log.string());
            break;
        }
        case kVerifyDisc: Begin(Job::Verify); break;
        case kDiscDetails: ShowDiscDetails(); break;
        case kCheckUpdates: BeginReleaseCheck(false); break;
        default: break;
        }
    });
}

void LauncherApp::Begin(Job job) {
    // One job at a time. This also keeps the assignment to jobThread_ valid: Handle joins the
    // finished thread before OnJobDone changes the state.
    if (state_.busyJob != Job::None) return;
    // A snapshot of the fields. The job works with these paths even if the fields are edited while
    // it runs.
    const Settings chosen{FieldPath(kDiscField), FieldPath(kSavesField), FieldPath(kFfmpegField)};
    const BeginCheck check = CheckBegin(state_, job, chosen.cue.empty());
    // An empty error with a refused start means that there is nothing to tell the user.
    if (!check.start) {
        if (!check.error.empty()) ShowLauncherError(window_, check.error);
        return;
    }
    if (job == Job::Play) {
        // Only Play stores the paths, and it does so before the thread starts. If they cannot be
        // saved, nothing is started and the state is left as it was.
        const Core::Status saved = services_->saveSettings(context_.stateFolder, chosen);
        if (!saved.Ok()) {
            ShowLauncherError(window_, saved.ErrorText());
            return;
        }
    }
    // The thread may post before OnJobStarted has run, but its records wait for the main loop, so
    // the state is set before any of them is handled.
    jobThread_ = std::thread([context = context_, chosen, job] { RunLauncherJob(context, chosen, job); });
    OnJobStarted(state_, job);
    ApplyState();
    RefreshControlsNow();
}

void LauncherApp::BeginUpdate(const ReleaseOffer& release) {
    const std::string text = UpdateOfferText(release, services_->installedVersion(context_.gameFolder));
    // A release without a download cannot be installed from here, so its page is offered instead.
    if (release.download.empty()) {
        OfferReleasePage(release, text);
        return;
    }
    if (!ShowMessageBox(window_, MessageKind::Info, MessageButtons::YesNo, "Update available", UpdateQuestion(text)))
        return;
    // Tested again after the question, since assigning to jobThread_ while a job runs would end
    // the program.
    if (state_.busyJob != Job::None) return;
    jobThread_ = std::thread([context = context_, release] { RunUpdateJob(context, release); });
    OnUpdateStarted(state_, release);
    ApplyState();
    RefreshControlsNow();
}

void LauncherApp::OfferReleasePage(const ReleaseOffer& release, const std::string& text) {
    if (ShowMessageBox(window_, MessageKind::Info, MessageButtons::YesNo, "Check for updates", ReleasePageQuestion(text)))
        OpenWithShell(release.page);
}

void LauncherApp::BeginReleaseCheck(bool silent) {
    if (!CanBeginReleaseCheck(state_)) return;
    // Usually the thread was already joined when its result was handled. If it was not, this waits
    // for it, as the assignment below needs a thread that has been joined.
    if (releaseThread_.joinable()) releaseThread_.join();
    releaseThread_ = std::thread([context = context_] { RunReleaseCheck(context); });
    // Start-up passes true and the button passes false. The value goes into the state, as the
    // result is handled later and from another call.
    OnReleaseCheckStarted(state_, silent);
    ApplyState();
    RefreshControlsNow();
}

void LauncherApp::ChoosePath(int32_t field, bool folder, const std::string& pattern) {
    const std::optional<std::filesystem::path> chosen = ChoosePathWithDialog(window_, folder, pattern);
    if (!chosen) return;
    SetControlText(field, chosen->string());
    // By now the changed signal of the entry has reset the disc state through OnFieldChanged, so
    // the verification starts from the new path. Typing a path does not start one.
    if (field == kDiscField) Begin(Job::Verify);
}

void LauncherApp::DetectFfmpeg() {
    const std::filesystem::path found = services_->findFfmpeg();
    // The field is overwritten even when nothing was found. Its changed signal updates the state
    // first, and OnFfmpegDetected then has the last word.
    SetControlText(kFfmpegField, found.string());
    OnFfmpegDetected(state_, !found.empty());
    ApplyState();
    if (found.empty()) ShowLauncherError(window_, kFfmpegChoiceHint);
}

void LauncherApp::InstallFfmpeg() {
    const std::filesystem::path script = context_.gameFolder / kInstallScriptName;
    if (!std::filesystem::exists(script)) {
        ShowLauncherError(window_, std::string(kInstallScriptName) + " is missing. Extract the entire ZIP.");
        return;
    }
    if (installRunning_) return;
    // Detached, because the script may run for a long time and closing the window must not wait
    // for it. The thread owns its copies and reaches the window only through the queue.
    std::thread([context = context_, script] { context.queue->Post(RunInstallScript(context, script)); }).detach();
    installRunning_ = true;
    state_.detail = "Finish installation, then click Detect and Play.";
    ApplyState();
}

// Returns at once. Success posts nothing; a failed start or a non-zero exit code comes back later
// as a ShellOutcome, which Handle shows as an error.
void LauncherApp::OpenWithShell(const std::string& target) {
    // xdg-open may wait for the program it starts, so it runs beside the window.
    std::thread([context = context_, target] {
        const Core::Result<int32_t> exit = context.services->runProcess({"xdg-open", target}, {});
        if (!exit.Ok() || exit.Value() != 0)
            context.queue->Post(ShellOutcome{false, false, "The system could not open the requested item."});
    }).detach();
}

void LauncherApp::ShowDiscDetails() {
    const auto [text, isError] = DiscDetailsText(state_);
    ShowMessageBox(window_, isError ? MessageKind::Error : MessageKind::Info, MessageButtons::Ok,
                   "Disc verification details", text);
}

// Carries out the actions in their order. An exception from one of them, such as a failed restart,
// goes to the Guarded call in Handle and skips the rest.
void LauncherApp::RunActions(const std::vector<WindowAction>& actions) {
    for (const WindowAction& action : actions) {
        switch (action.kind) {
        case WindowAction::Kind::ShowError: ShowLauncherError(window_, action.text); break;
        case WindowAction::Kind::ShowInfo:
            ShowMessageBox(window_, MessageKind::Info, MessageButtons::Ok, action.title, action.text);
            break;
        case WindowAction::Kind::OfferUpdate:
            if (action.release) BeginUpdate(*action.release);
            break;
        case WindowAction::Kind::Restart: Restart(); break;
        }
    }
}

void LauncherApp::Restart() {
    // The new launcher is started before this window is given up. If that fails, the exception is
    // shown as an error and the window stays open.
    const Core::Status started = services_->startUpdatedLauncher(context_.gameFolder, context_.stateFolder);
    if (!started.Ok()) throw std::runtime_error(started.ErrorText());
    gtk_widget_destroy(window_);
}

void LauncherApp::DrainQueue() {
    if (context_.queue->Closed() || closed_) return;
    // Takes all waiting records in one go. A record may close the window, so closed_ is tested
    // before each one, and the records after it are dropped.
    for (const WindowRecord& record : context_.queue->TakeAll()) {
        if (closed_) return;
        Handle(record);
        if (hooks_.afterRecord && !closed_) hooks_.afterRecord(*this, record);
    }
}

// Each kind of record follows the same order: join its thread if it has one, change the state,
// show it, and only then run the actions. These may open boxes or start a new job and so need a
// state that is up to date and a thread that has been joined.
void LauncherApp::Handle(const WindowRecord& record) {
    Guarded([&] {
        if (const auto* progress = std::get_if<JobProgress>(&record)) {
            OnProgress(state_, *progress);
            ApplyState();
        } else if (const auto* result = std::get_if<JobResult>(&record)) {
            if (jobThread_.joinable()) jobThread_.join();
            const std::vector<WindowAction> actions = OnJobDone(state_, *result);
            ApplyState();
            RefreshControlsNow();
            RunActions(actions);
        } else if (std::holds_alternative<StartupVerify>(record)) {
            // Without a path there is nothing to verify, so a first start shows no error.
            if (!FieldText(kDiscField).empty()) Begin(Job::Verify);
        } else if (const auto* checked = std::get_if<ReleaseCheckResult>(&record)) {
            if (releaseThread_.joinable()) releaseThread_.join();
            const std::vector<WindowAction> actions =
                OnReleaseChecked(state_, *checked, services_->installedVersion(context_.gameFolder));
            ApplyState();
            RefreshControlsNow();
            RunActions(actions);
        } else if (const auto* shell = std::get_if<ShellOutcome>(&record)) {
            // An outcome that does not come from the installer comes from OpenWithShell, which
            // reports only failures. It must not clear installRunning_, since an installation may
            // still be going on.
            if (!shell->install) {
                ShowLauncherError(window_, shell->text);
                return;
            }
            installRunning_ = false;
            if (shell->succeeded) {
                state_.detail = "FFmpeg is installed. Click Detect, then Play.";
                ApplyState();
            } else {
                ShowLauncherError(window_, "FFmpeg was not installed.\n\n" + shell->text);
            }
        }
    });
}

void LauncherApp::OnFieldChanged(int32_t id) {
    if (!ready_) return;
    if (id == kDiscField) {
        // A running job works on its own snapshot of the paths, so an edit now does not change the
        // state that the job reports into.
        if (state_.busyJob != Job::None) return;
        OnDiscFieldChanged(state_, FieldText(kDiscField).empty());
        ApplyState();
        RefreshControlsNow();
    } else if (id == kSavesField) {
        RefreshControlsNow();
    } else if (id == kFfmpegField) {
        OnFfmpegFieldChanged(state_, FieldText(kFfmpegField).empty());
        ApplyState();
    }
}

// Brings a control reached with the Tab key into view. The logical rectangle is used because it
// does not depend on the present scroll offset.
void LauncherApp::OnFocus(int32_t id) {
    if (!ready_) return;
    focusedControl_ = id;
    if (const Control* control = Find(id)) scroll_ = ScrollIntoView(scroll_, layout_.visible, control->rect);
    Layout();
}

void LauncherApp::OnDpiChanged() {
    if (closed_) return;
    dpi_ = ReadSystemDpi();
    // Guarded on its own, so that a failure here does not keep the rest of the form from taking
    // the new DPI.
    Guarded([this] { ApplyCss(); });
    if (GtkWidget* box = gtk_widget_get_parent(form_))
        gtk_widget_set_size_request(box, Scale(kMinTrackWidth, dpi_), Scale(kMinTrackHeight, dpi_));
    // Makes LayoutFor treat every control as resized. A static whose box happens to keep its pixel
    // size still has to be fitted again, as its font has changed.
    for (Control& control : controls_) control.placed = {-1, -1, -1, -1};
    Layout();
}

gboolean LauncherApp::FocusChain(GtkDirectionType direction) {
    // Only Tab and Shift+Tab are handled here. The other directions are left to GTK.
    if (direction != GTK_DIR_TAB_FORWARD && direction != GTK_DIR_TAB_BACKWARD) return FALSE;
    GtkWidget* current = gtk_container_get_focus_child(GTK_CONTAINER(form_));
    const int count = static_cast<int>(controls_.size());
    int index = -1;
    for (int i = 0; i < count; ++i)
        if (controls_[i].widget == current) index = i;
    const int step = direction == GTK_DIR_TAB_FORWARD ? 1 : -1;
    // With no focus in the form the search starts just outside it. For five controls that is -1
    // going forwards, so control 0 is tried first, or 5 going backwards, so control 4 is.
    int at = index < 0 ? (step > 0 ? -1 : count) : index;
    for (int tries = 0; tries < count; ++tries) {
        // Adding count keeps the value from going negative: from 0 a step back gives (0 - 1 + 5) %
        // 5 = 4. The focus therefore wraps round within the form, and count tries visit every
        // control once.
        at = (at + step + count) % count;
        const Control& control = controls_[at];
        if (control.kind != ControlKind::Edit && control.kind != ControlKind::Button) continue;
        if (!gtk_widget_is_sensitive(control.widget) || !gtk_widget_get_visible(control.widget)) continue;
        gtk_widget_grab_focus(control.widget);
        return TRUE;
    }
    return FALSE;
}

gboolean LauncherApp::DrawForm(cairo_t* cr) {
    // GtkLayout draws its children in an inner window. The test skips a draw call meant for
    // another window of the widget.
    if (!gtk_cairo_should_draw_window(cr, gtk_layout_get_bin_window(GTK_LAYOUT(form_)))) return FALSE;
    SetSource(cr, Colour::kBackground);
    cairo_paint(cr);
    if (!ready_) return FALSE;
    for (const PaintItem& item : BuildPaintPlan(layout_, focusedControl_)) {
        if (const auto* box = std::get_if<PaintedBox>(&item)) {
            // Painted boxes go through the same DPI and scroll offset as the controls, which keeps
            // the panels under their widgets while scrolling.
            const PixelRect r = ToPixels(box->rect, dpi_, scroll_);
            RoundRect(cr, r.x, r.y, r.width, r.height, Scale(box->corner, dpi_), box->fill, box->outline);
        } else if (const auto* text = std::get_if<PaintedText>(&item)) {
            const TextAlign align = text->centred ? TextAlign::Centre : text->alignRight ? TextAlign::Right : TextAlign::Left;
            DrawText(cr, text->text, ToPixels(text->rect, dpi_, scroll_), text->font, dpi_, text->colour, align);
        }
    }
    // FALSE lets GTK go on to draw the child widgets over the painted background.
    return FALSE;
}

gboolean LauncherApp::DrawButton(const Control& control, cairo_t* cr) {
    if (!ready_) return TRUE;
    const int width = gtk_widget_get_allocated_width(control.widget);
    const int height = gtk_widget_get_allocated_height(control.widget);
    const GtkStateFlags flags = gtk_widget_get_state_flags(control.widget);
    const ButtonState state{!gtk_widget_is_sensitive(control.widget), (flags & GTK_STATE_FLAG_ACTIVE) != 0,
                            hotButton_ == control.id};
    const bool primary = control.id == kPlay;
    const ButtonLook look = GetButtonLook(state, primary);
    // The face has rounded corners, so the corners of the widget outside it are first filled with
    // the panel's colour.
    SetSource(cr, Colour::kPanel);
    cairo_paint(cr);
    RoundRect(cr, 0, 0, width, height, Scale(8, dpi_), look.face, look.outline);
    DrawText(cr, control.text, {0, 0, width, height}, primary ? FontIndex::Heading : FontIndex::Body, dpi_, look.text,
             TextAlign::Centre, true);
    if (gtk_widget_has_visible_focus(control.widget)) {
        const int inset = Scale(4, dpi_);
        const double dash[] = {1.0, 1.0};
        cairo_set_dash(cr, dash, 2, 0);
        cairo_set_line_width(cr, 1.0);
        SetSource(cr, look.text);
        // The half pixels put the thin dashed line on pixel centres. With width 100 and inset 4 it
        // runs from 4.5 to 95.5, the same distance from both sides.
        cairo_rectangle(cr, inset + 0.5, inset + 0.5, width - 2 * inset - 1, height - 2 * inset - 1);
        cairo_stroke(cr);
    }
    return TRUE;
}

gboolean LauncherApp::DrawProgress(GtkWidget* widget, cairo_t* cr) {
    const int width = gtk_widget_get_allocated_width(widget);
    const int height = gtk_widget_get_allocated_height(widget);
    SetSource(cr, Colour::kField);
    cairo_paint(cr);
    SetSource(cr, Colour::kAccent);
    if (state_.progress >= 0) {
        // At 45 percent a bar 300 wide is filled for 135 pixels.
        cairo_rectangle(cr, 0, 0, width * std::min(state_.progress, 100) / 100.0, height);
    } else {
        // Marquee: a block a fifth of the bar wide sweeps across, one step per 40 ms.
        const int block = std::max(1, width / 5);
        const int travel = width + block;
        // The block starts just left of the bar and leaves on the right. For width 200 the block
        // is 40 and the travel 240; with steps of 8, phase 0 gives -40, phase 5 gives 0, and phase
        // 30 is back at -40.
        const int offset = (marqueePhase_ * std::max(1, Scale(8, dpi_))) % travel - block;
        cairo_rectangle(cr, offset, 0, block, height);
    }
    cairo_fill(cr);
    return TRUE;
}

}  // namespace

int App::Run(const Settings& settings, const std::filesystem::path& gameFolder, const std::filesystem::path& stateFolder) {
    // Uses the real services and empty hooks. The other overload lets a caller replace both.
    return Run(settings, gameFolder, stateFolder, std::make_shared<const JobServices>(DefaultJobServices()), {});
}

int App::Run(const Settings& settings, const std::filesystem::path& gameFolder, const std::filesystem::path& stateFolder,
             std::shared_ptr<const JobServices> services, const AppHooks& hooks) {
    // The object lives on this stack frame. That is long enough because its Run joins the worker
    // threads and works off the pending callbacks before it returns.
    LauncherApp app(settings, gameFolder, stateFolder, std::move(services), hooks);
    return app.Run();
}

}  // namespace OV::Launcher
