* arquivos.cmd: lista os arquivos da pasta atual que combinam com um padrão.
* Mostra BUSCA, BUSCA PROXIMO, ENQUANTO e SOMA.

busca $pasta dir
escreve "Pasta atual: "$pasta
escreve "Que arquivos listar? Digite um padrão como *.txt, ou só Enter para todos."
le $padrao
se $padrao = "" seja $padrao "*.*"
seja $total 0
busca $arq $padrao
enquanto $arq <> ""
  soma $total 1
  escreve $arq
  busca $arq proximo
fim enquanto
se $total = 0 escreve "Nenhum arquivo combina com "$padrao"."
se $total = 1 escreve "Um arquivo."
se $total > 1 escreve $total" arquivos."
