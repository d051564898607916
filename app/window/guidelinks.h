#pragma once

class QWidget;

// Guide links are labels whose rich text holds one link to a page path of
// the guide: href="/tutorials/output-directory" (root-relative, so the form
// texts and their translations carry no host). ApplyGuideLinks finds them
// anywhere under `root` (root included) and
// - with a guide host (GuideHost()), points the link at https://host/path,
//   keeping the text and formatting of the form;
// - with none, shows the link text alone, muted, with a tool tip saying the
//   online guide is not configured.
// Run it after every retranslateUi of a form: retranslateUi puts back the
// form's texts. Running it again without a retranslation is harmless, and a
// label is re-pointed when the host changes.
void ApplyGuideLinks(QWidget* root);
