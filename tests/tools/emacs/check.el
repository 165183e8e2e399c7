;;; check.el --- Emacs as lingu's user: flyspell and ispell-word through lingu.
;; Run by tests/tools/emacs_test.sh in batch mode. The environment names the
;; program (LINGU), the personal dictionary (LINGU_PERSONAL), the text to check
;; (FIXTURE), what to do (STEP: check, tex, learn WORD or ask WORD) and the
;; output file (OUT).
(require 'ispell)
(require 'flyspell)
(require 'cl-lib)

(setq ispell-program-name (getenv "LINGU")
      ispell-personal-dictionary (getenv "LINGU_PERSONAL")
      ispell-silently-savep t
      ;; flyspell checks a buffer larger than this with one run of the
      ;; program's list mode (lingu list), then asks about each word it
      ;; listed; smaller buffers word by word. The fixtures are small: take
      ;; the large buffers' road, which editors take for real documents.
      flyspell-large-region 1)

(defun lingu-test-flagged ()
  "The flagged words of the buffer, in order."
  (let (words)
    (dolist (o (overlays-in (point-min) (point-max)))
      (when (flyspell-overlay-p o)
        (push (cons (overlay-start o)
                    (buffer-substring-no-properties (overlay-start o) (overlay-end o)))
              words)))
    (mapcar #'cdr (sort words (lambda (a b) (< (car a) (car b)))))))

(defun lingu-test-first-proposal (word)
  "The first proposal of ispell for WORD, or the symbol correct."
  (setq ispell-filter nil)
  (let ((answer (ispell--run-on-word word)))
    (cond ((or (eq answer t) (stringp answer)) 'correct)
          ((and (consp answer) (nth 2 answer)) (car (nth 2 answer)))
          (t 'none))))

(let ((out (getenv "OUT"))
      (step (getenv "STEP")))
  (find-file (getenv "FIXTURE"))
  (when (string-match "\\.tex\\'" (buffer-file-name)) (latex-mode))
  (ispell-set-spellchecker-params)
  (with-temp-file out
    (insert (format "utf-8: %s\n" (ispell-get-coding-system))))
  (cond
   ((string= step "check")
    (flyspell-mode 1)
    (flyspell-buffer)
    (let ((flagged (lingu-test-flagged)))
      (with-temp-buffer
        (insert (format "flagged: %s\n" (mapconcat #'identity flagged " ")))
        (ispell-accept-buffer-local-defs)
        (dolist (w flagged)
          (insert (format "first: %s %s\n" w (lingu-test-first-proposal w))))
        (append-to-file (point-min) (point-max) out))))
   ((string= step "tex")
    ;; ispell-buffer sends whole lines in the program's TeX mode; each wrong
    ;; word is recorded and left as it is.
    (let (words)
      (cl-letf (((symbol-function 'ispell-command-loop)
                 (lambda (_miss _guess word _start _end) (push word words) 0)))
        (ispell-buffer))
      (with-temp-buffer
        (insert (format "flagged: %s\n" (mapconcat #'identity (nreverse words) " ")))
        (append-to-file (point-min) (point-max) out))))
   ((string-prefix-p "learn " step)
    (let ((word (substring step 6)))
      (ispell-accept-buffer-local-defs)
      (ispell-send-string (concat "*" word "\n"))
      (setq ispell-pdict-modified-p '(t))
      (ispell-pdict-save t)
      ;; An answer to a question shows that the save before it was done.
      (lingu-test-first-proposal "the")
      (ispell-kill-ispell t)
      (with-temp-buffer
        (insert "learned\n")
        (append-to-file (point-min) (point-max) out))))
   ((string-prefix-p "ask " step)
    (let ((word (substring step 4)))
      (ispell-accept-buffer-local-defs)
      (with-temp-buffer
        (insert (format "answer: %s %s\n" word (lingu-test-first-proposal word)))
        (append-to-file (point-min) (point-max) out))))))
