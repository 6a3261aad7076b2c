user_pref("mail.identity.id1.sig_file", "/ÿ0a/SIG_nb_default.htm");
user_pref("ÿ\\", 1);
