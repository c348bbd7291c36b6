/*
 * Builds a GTK message dialog for each message kind and checks the single image in it. The image
 * must show the matching theme icon at dialog size, be mapped and have real width. The fixture
 * initializes GTK once for the suite and drains pending events, so showing and destroying take
 * effect before anything is inspected.
 */
#include "platform/gtk/message_dialog_gtk.h"

#include <gtest/gtest.h>

#include <string>

namespace quillmar::platform {
namespace {

class MessageDialogGtk : public ::testing::Test {
 protected:
  // gtk_init_check returns false when no display can be opened, so the suite stops here rather
  // than crashing on the first widget.
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }

  // Runs main-loop iterations until none are queued, so mapping and size allocation are done
  // before widgets are read.
  static void settle() {
    while (gtk_events_pending()) gtk_main_iteration();
  }
};

// Walks the widget tree depth first and adds every GtkImage to the vector behind found.
// gtk_container_forall also visits internal children, where dialogs keep their parts.
void collect_images(GtkWidget* widget, gpointer found) {
  if (GTK_IS_IMAGE(widget))
    static_cast<std::vector<GtkImage*>*>(found)->push_back(GTK_IMAGE(widget));
  if (GTK_IS_CONTAINER(widget)) {
    gtk_container_forall(GTK_CONTAINER(widget), collect_images, found);
  }
}

TEST_F(MessageDialogGtk, ShowsTheThemeImageOfItsKind) {
  struct Case {
    MessageKind kind;
    std::string icon;
  };
  // Each kind's expected name is a standard icon-theme name.
  const Case cases[] = {{MessageKind::info, "dialog-information"},
                        {MessageKind::warning, "dialog-warning"},
                        {MessageKind::error, "dialog-error"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.icon);
    MessageQuestion question;
    // Non-ASCII title and message, shown so the dialog lays out real text.
    question.title = "更新提示";
    question.message = "检测到新版本需要立即更新？";
    question.kind = c.kind;
    GtkWidget* dialog = gtk::make_message_dialog(question);
    ASSERT_NE(dialog, nullptr);
    gtk_widget_show(dialog);
    settle();

    std::vector<GtkImage*> images;
    collect_images(dialog, &images);
    // Exactly one image, so images[0] is the kind's icon.
    ASSERT_EQ(images.size(), 1u);
    const gchar* name = nullptr;
    GtkIconSize size = GTK_ICON_SIZE_INVALID;
    gtk_image_get_icon_name(images[0], &name, &size);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string{name}, c.icon);
    EXPECT_EQ(size, GTK_ICON_SIZE_DIALOG);
    // Drawn, and drawn from the theme rather than as the missing-image placeholder.
    EXPECT_TRUE(gtk_widget_get_mapped(GTK_WIDGET(images[0])));
    // A width above 1 shows allocation gave the image real space.
    EXPECT_GT(gtk_widget_get_allocated_width(GTK_WIDGET(images[0])), 1);
    // The name must exist in the default theme; otherwise GTK draws its missing-image placeholder.
    EXPECT_TRUE(gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), name));

    gtk_widget_destroy(dialog);
    settle();
  }
}

}  // namespace
}  // namespace quillmar::platform
