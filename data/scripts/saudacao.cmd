* saudacao.cmd: pergunta o nome de quem usa e responde.
* Mostra ESCREVE, LE, SE em bloco, DESVIA e SEJA com TRIM e TAMANHO.

escreve "Olá! Como você se chama?"
@pergunta
le $nome
seja $nome trim $nome
se $nome = ""
  escreve "Não ouvi nenhum nome. Digite o seu nome e aperte Enter."
  desvia @pergunta
fim se
seja n tamanho $nome
escreve "Muito prazer, "$nome"!"
escreve "O seu nome tem "n" caracteres."
