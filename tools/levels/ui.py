"""UI pieces in the look of the main menu: dark translucent buttons with
pale labels, texts in English and Spanish from LanguageText assets."""
from scenekit import comp, obj, write_json

LABEL = [0.86, 0.83, 0.76, 1]
PANEL = [0.05, 0.045, 0.045, 0.7]


def rect(anchor, pivot, position, size):
    return comp("Engine::RectTransform", anchorMin=list(anchor), anchorMax=list(anchor), pivot=list(pivot),
                anchoredPosition=list(position), sizeDelta=list(size))


def stretch():
    return comp("Engine::RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], pivot=[0.5, 0.5],
                anchoredPosition=[0, 0], sizeDelta=[0, 0])


def text_asset(path, english, spanish):
    write_json(path, {"type": "Scripts::Language::LanguageText", "fields": {"m_textEn": english, "m_textSp": spanish}})
    return path


def label(text_path, size=24, alignment="MiddleCenter", colour=LABEL, name="Label"):
    return obj(name, components=[
        stretch(),
        comp("Engine::Text", fontSize=size, color=list(colour), alignment=alignment, raycastTarget=False),
        comp("Systems::Language::TexboxUpdate", m_languageText=text_path)])


def button(name, anchor, pivot, position, size, text_path, on_click, font=22):
    return obj(name, components=[
        rect(anchor, pivot, position, size),
        comp("Engine::Image", color=list(PANEL)),
        comp("Engine::Button", onClick=on_click)], children=[label(text_path, font)])


def canvas(name, children, sort=0):
    return obj(name, components=[comp("Engine::Canvas", sortOrder=sort, referenceResolution=[1280, 720],
                                      scaleWithScreenSize=True, matchWidthOrHeight=0.5)], children=children)
